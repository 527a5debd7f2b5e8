/*
 * Builds the three-page settings window, fills it from the settings store and writes it back. The
 * controls are tied to the stored keys by object name: FormValues and ShowValues walk
 * qvset::SetKeys and find each control by the name given in BuildControls. Confirming takes one
 * snapshot of the form, checks it, writes it to the store, and only then updates the running
 * configuration, the database folder and the hot keys. Going to the hot-key window parks the
 * unsaved form values in the shared run state, where the next LoadOwn picks them up. The run state
 * also remembers the page last shown.
 */
#include "settings/frm_about.h"
#include "settings/frm_set.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWindow>
#include <algorithm>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "chat/chat_window_table.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "ui/common/file_pickers.h"
#include "ui/main/jc_button.h"

namespace {

constexpr int kRowTwips = 255;   // a check box's or option's height
constexpr int kFullWidth = 3860;  // a control across a frame
constexpr int kHalfWidth = 1900;  // a control in one of a frame's two columns
constexpr int kLeft = 120;
// The two columns add up to one full-width control: 120 + 1900 ends at 2020, the right one starts
// 60 twips later and ends at 3980, the same as 120 + 3860.
constexpr int kRight = 2080;

void Place(QWidget* w, int left, int top, int width, int height = kRowTwips)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QLabel* AddLabel(QWidget* frame, const QString& text, int left, int top, int width, int height = kRowTwips)
{
    auto* label = new QLabel(text, frame);
    label->setWordWrap(true);
    Place(label, left, top, width, height);
    return label;
}

QGroupBox* AddFrame(QWidget* window, const char* name, const QString& caption, int top, int height)
{
    auto* frame = new QGroupBox(caption, window);
    frame->setObjectName(QLatin1String(name));
    // Frames share their left edge and width, so a page is laid out by top and height alone.
    // Controls inside are placed relative to the frame.
    Place(frame, kLeft, top, 4095, height);
    return frame;
}

XPCheckBox* AddCheck(QWidget* frame, const char* name, const QString& caption, int left, int top, int width)
{
    // The name is more than a label for debugging: Check() finds the box by it later.
    auto* box = new XPCheckBox(QLatin1String(name), frame);
    box->setCaption(caption);
    Place(box, left, top, width);
    return box;
}

QRadioButton* AddOption(QWidget* frame, const char* name, const QString& caption, int left, int top, int width)
{
    // Radio buttons exclude each other among siblings, so the parent frame defines the group. Two
    // independent choices need two frames.
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(QLatin1String(name));
    Place(option, left, top, width);
    return option;
}

XPCmdButton* AddButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* button = new XPCmdButton(QLatin1String(name), parent);
    button->setCaption(caption);
    Place(button, left, top, width, 330);
    return button;
}

// Moves the frame's controls down as far as its caption reaches below their top: the caption grows
// with the font, the controls' places are fixed.
void KeepBelowTitle(QGroupBox* frame)
{
    // Starts at the frame's height, so a frame without controls gives a negative distance and
    // nothing moves.
    int top = frame->height();
    // Direct children only: the contents of a nested frame are placed relative to that frame and
    // move along with it.
    const QList<QWidget*> controls = frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* w : controls)
        top = std::min(top, w->y());
    // If the caption reaches down to 20 and the highest control sits at 16, every control moves
    // down by 4. All move by the same distance, which keeps their spacing; the frame's own height
    // does not change.
    const int below = frame->contentsRect().top() - top;
    if (below <= 0)
        return;
    for (QWidget* w : controls)
        w->move(w->x(), w->y() + below);
}

// Selects the option of the group whose value is `value`; none when no option has it. (An
// option of a group cannot be unticked while the group is exclusive.)
void SelectOption(const QList<QRadioButton*>& group, const QList<QString>& values, const QString& value)
{
    // `group` and `values` run in parallel and must be equally long. With the values "Enter" and
    // "CtrlEnter" and an empty `value`, both options end up cleared.
    for (QRadioButton* option : group)
        option->setAutoExclusive(false);
    for (qsizetype i = 0; i < group.size(); ++i)
        group[i]->setChecked(values[i] == value);
    // Turned back on only after all options are set; from here on a click on one clears the others
    // again.
    for (QRadioButton* option : group)
        option->setAutoExclusive(true);
}

}  // namespace

frmSet::frmSet(const Services& services, DataWindowOpeners openers, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmSet"), parent), m_openers(std::move(openers))
{
    // Only creates the controls, in their design state. The stored values come later through
    // LoadOwn.
    BuildControls();
}

frmSet::~frmSet() = default;

void frmSet::BuildControls()
{
    // ---- page 1 ----
    QGroupBox* node = AddFrame(this, "frameNode", QStringLiteral("节点"), 500, 2480);
    // The object names here and below must match the control names in qvset::SetKeys. A key listed
    // there whose control is missing would make FormValues and ShowValues use a null pointer, and
    // a control that no key names is neither filled nor saved.
    AddCheck(node, "chkStartCommon", QStringLiteral("默认打开常用"), kLeft, 240, kHalfWidth);
    AddCheck(node, "chkStartProductKnowledge", QStringLiteral("默认打开知识库"), kRight, 240, kHalfWidth);
    AddCheck(node, "chkStartGoodsType", QStringLiteral("默认打开大类"), kLeft, 510, kHalfWidth);
    AddCheck(node, "chkStartProduct", QStringLiteral("默认打开小类"), kRight, 510, kHalfWidth);
    AddCheck(node, "chkStartCompanyAffairs", QStringLiteral("默认打开公司事务"), kLeft, 780, kHalfWidth);
    AddCheck(node, "chkStartExpress", QStringLiteral("默认打开快递"), kRight, 780, kHalfWidth);
    AddCheck(node, "chkStartTop", QStringLiteral("默认自动置顶"), kLeft, 1050, kHalfWidth);
    AddLabel(node, QStringLiteral("软件启动时默认打开选项（重启后生效）"), kLeft, 1350, kFullWidth);
    AddOption(node, "optTree", QStringLiteral("树结构"), kLeft, 1650, 1250);
    AddOption(node, "optQuery", QStringLiteral("查询"), 1400, 1650, 1250);
    AddOption(node, "optSimple", QStringLiteral("简洁"), 2680, 1650, 1250);
    AddOption(node, "optTools", QStringLiteral("工具"), kLeft, 1950, 1250);
    AddOption(node, "optPersonal", QStringLiteral("私人"), 1400, 1950, 1250);

    QGroupBox* send = AddFrame(this, "frameSend", QStringLiteral("发送"), 3070, 3740);
    auto* autoPress =
        AddCheck(send, "chkAutoPressSendKey", QStringLiteral("启用自动按下聊天窗口发送快捷健"), kLeft, 240, kFullWidth);
    connect(autoPress, &XPCheckBox::Click, this, Guarded([this] { RunGuarded([this] { chkAutoPressSendKey_Click(); }); }));
    // A group box of its own, without a caption, to hold the two send keys.
    // chkAutoPressSendKey_Click and ShowValues enable or disable them with the tick box above.
    auto* keyFrame = new QGroupBox(send);
    keyFrame->setObjectName(QStringLiteral("Frame1"));
    Place(keyFrame, kLeft, 520, kFullWidth, 820);
    AddLabel(keyFrame, QStringLiteral("此处要和聊天软件设置的快捷健一致"), kLeft, 180, 3600);
    AddOption(keyFrame, "optEnter", QStringLiteral("Enter"), kLeft, 480, 1500);
    AddOption(keyFrame, "optCtrlEnter", QStringLiteral("Ctrl+Enter"), 1700, 480, 1800);
    AddCheck(send, "chkSendCaptionDesc", QStringLiteral("向聊天窗口发送数据时发送标题和描述"), kLeft, 1420, kFullWidth);
    AddLabel(send, QStringLiteral("如果不选中此项，只发送描述数据"), 360, 1700, 3620, 480);
    AddCheck(send, "chkDbClickChat", QStringLiteral("双击时发送到聊天窗口编辑区"), kLeft, 2220, kFullWidth);
    AddLabel(send, QStringLiteral("如果选中此项，可以把数据直接发送到聊天窗口的编辑区(不包括公司事务和快递)"), 360, 2500,
             3620, 700);
    AddCheck(send, "chkEndNewLineOne", QStringLiteral("尾部加换行1"), kLeft, 3260, kHalfWidth);
    AddCheck(send, "chkEndNewLineTwo", QStringLiteral("尾部加换行2"), kRight, 3260, kHalfWidth);

    // ---- page 2 ----
    QGroupBox* hotKey = AddFrame(this, "frameHotKey", QStringLiteral("热键"), 500, 1410);
    // Narrower than a column: it ends before btnSetHotKey.
    AddCheck(hotKey, "chkStartHotKey", QStringLiteral("开启热键功能"), kLeft, 240, 1800);
    OnClick(AddButton(hotKey, "btnSetHotKey", QStringLiteral("设置热键"), 2000, 200, 1000), [this] {
        btnSetHotKey_Click();
    });
    lblHotKeyExplain = AddLabel(hotKey, QStringLiteral("热键说明"), 3100, 250, 900);
    lblHotKeyExplain->setObjectName(QStringLiteral("lblHotKeyExplain"));
    lblHotKeyExplain->setWordWrap(false);
    lblHotKeyExplain->setStyleSheet(QStringLiteral("color: %1").arg(qvdraw::ToQColor(0xC0).name()));
    lblHotKeyExplain->setToolTip(qvset::HotKeyExplainToolTip());
    // A plain QLabel has no click signal, so eventFilter turns a mouse release on it into
    // lblHotKeyExplain_Click.
    lblHotKeyExplain->installEventFilter(this);
    AddCheck(hotKey, "chkDefaultShowHotKeyContent", QStringLiteral("选择热键内容界面打开默认显示知识内容"), kLeft, 600,
             kFullWidth);
    AddCheck(hotKey, "chkAddHotKeyEndNewLine", QStringLiteral("热键发送内容的尾部加上回车换行符"), kLeft, 960, kFullWidth);

    QGroupBox* path = AddFrame(this, "framePath", QStringLiteral("路径"), 1990, 4820);
    struct PathRow {
        const char* box;
        const char* button;
        const char* label;
        int top;
    };
    // The order of the rows is fixed by the assignments after the loop: row 0 is the shared
    // database, row 1 the backup and row 2 the private backup.
    const PathRow rows[] = {
        {"txtDatabasePath", "btnDBSelectPath", "共享数据库路径：", 240},
        {"txtBackupInitPath", "btnBackupSelectPath", "备份初始化路径：", 850},
        {"txtBackupInitPathPer", "btnBackupSelectPathPer", "私人备份初始化路径：", 1460},
    };
    QLineEdit* boxes[3] = {};
    XPCmdButton* pick[3] = {};
    for (int i = 0; i < 3; ++i) {
        AddLabel(path, QString::fromUtf8(rows[i].label), kLeft, rows[i].top, 3000);
        boxes[i] = new QLineEdit(path);
        boxes[i]->setObjectName(QLatin1String(rows[i].box));
        // In the first row the label is at 240 and the box runs from 500 to 800, just above the
        // next label at 850. The button starts 10 twips higher than the box because it is 330 high
        // against the box's 300.
        Place(boxes[i], kLeft, rows[i].top + 260, 2850, 300);
        pick[i] = AddButton(path, rows[i].button, QStringLiteral("选择路径"), 3030, rows[i].top + 250, 950);
    }
    txtDatabasePath = boxes[0];
    txtBackupInitPath = boxes[1];
    txtBackupInitPathPer = boxes[2];
    OnClick(pick[0], [this] { btnDBSelectPath_Click(); });
    OnClick(pick[1], [this] { btnBackupSelectPath_Click(); });
    OnClick(pick[2], [this] { btnBackupSelectPathPer_Click(); });
    AddCheck(path, "chkQueryShowSimple", QStringLiteral("查询里显示简洁数据"), kLeft, 2100, kHalfWidth);
    AddCheck(path, "chkQueryShowFile", QStringLiteral("查询里显示文件数据"), kRight, 2100, kHalfWidth);
    AddCheck(path, "chkQueryShowTools", QStringLiteral("查询里显示工具数据"), kLeft, 2360, kHalfWidth);
    AddCheck(path, "chkQueryShowPersonal", QStringLiteral("查询里显示私人数据"), kRight, 2360, kHalfWidth);
    AddCheck(path, "chkStartLoadSimple", QStringLiteral("启动时加载简洁"), kLeft, 2620, kHalfWidth);
    AddCheck(path, "chkStartLoadFile", QStringLiteral("启动时加载文件"), kRight, 2620, kHalfWidth);
    AddCheck(path, "chkStartLoadTools", QStringLiteral("启动时加载工具"), kLeft, 2880, kHalfWidth);
    AddCheck(path, "chkStartLoadPersonal", QStringLiteral("启动时加载私人"), kRight, 2880, kHalfWidth);
    AddCheck(path, "chkStartLoadQuery", QStringLiteral("启动时加载查询"), kLeft, 3140, kHalfWidth);
    AddCheck(path, "chkQueryBarShow", QStringLiteral("显示查询栏"), kRight, 3140, kHalfWidth);
    AddCheck(path, "chkTypeDelMode", QStringLiteral("删除分类时所包括的知识记录将会一同删除"), kLeft, 3400, kFullWidth);
    AddCheck(path, "chkMainNewAfterFlag", QStringLiteral("主界面新增数据后退出"), kLeft, 3660, kFullWidth);
    AddCheck(path, "chkCloseMainNewEditPrompt", QStringLiteral("去掉主界面新增和编辑时成功或失败提示"), kLeft, 3920,
             kFullWidth);
    AddCheck(path, "chkMessageSound", QStringLiteral("关闭弹出消息时的提示声音"), kLeft, 4180, kFullWidth);
    AddCheck(path, "chkKeepInputFocus", QStringLiteral("始终保持输入焦点"), kLeft, 4440, kFullWidth);

    // ---- page 3 ----
    QGroupBox* sort = AddFrame(this, "frameSort", QStringLiteral("排序"), 500, 700);
    AddOption(sort, "optAsc", QStringLiteral("升序"), kLeft, 300, 900);
    AddOption(sort, "optDesc", QStringLiteral("降序"), 1050, 300, 900);
    AddOption(sort, "optTime", QStringLiteral("使用次数"), 1980, 300, 1100);
    AddOption(sort, "optCustom", QStringLiteral("自定义"), 3100, 300, 900);

    QGroupBox* font = AddFrame(this, "frameFontSize", QStringLiteral("字体大小"), 1280, 700);
    AddLabel(font, QStringLiteral("软件重新启动后生效"), kLeft, 300, 1900);
    AddOption(font, "optFontSmall", QStringLiteral("小"), 2100, 300, 600);
    AddOption(font, "optFontMiddle", QStringLiteral("中"), 2700, 300, 600);
    AddOption(font, "optFontBig", QStringLiteral("大"), 3300, 300, 600);

    QGroupBox* xiFu = AddFrame(this, "frameXiFuTools", QStringLiteral("吸附工具"), 2120, 4700);
    AddCheck(xiFu, "chkXiFuQQ", QStringLiteral("QQ"), kLeft, 300, kHalfWidth);
    AddCheck(xiFu, "chkXiFuWeiXin", QStringLiteral("微信"), kRight, 300, kHalfWidth);
    AddCheck(xiFu, "chkXiFuQianNiu", QStringLiteral("千牛"), kLeft, 600, kHalfWidth);
    AddCheck(xiFu, "chkXiFuQiYeWeiXin", QStringLiteral("企业微信"), kRight, 600, kHalfWidth);
    AddCheck(xiFu, "chkXiFuWangWang", QStringLiteral("阿里旺旺"), kLeft, 900, kHalfWidth);
    AddCheck(xiFu, "chkXiFuDingDing", QStringLiteral("钉钉"), kRight, 900, kHalfWidth);
    AddCheck(xiFu, "chkXiFuBaiduShangQiao", QStringLiteral("百度商桥"), kLeft, 1200, kHalfWidth);
    AddLabel(xiFu, QStringLiteral("请选择，使用聊天工具时Quorvel的跟随位置："), kLeft, 1600, kFullWidth, 480);
    AddOption(xiFu, "optXiFuMainShowLeft", QStringLiteral("聊天窗口左侧"), kLeft, 2150, kHalfWidth);
    AddOption(xiFu, "optXiFuMainShowRight", QStringLiteral("聊天窗口右侧"), kRight, 2150, kHalfWidth);

    // ShowPage and the start state below address these frames by index, so the order must match
    // kPageOfFrame: two frames for page 1, two for page 2, three for page 3.
    m_frames = {node, send, hotKey, path, sort, font, xiFu};
    for (QGroupBox* frame : m_frames)
        KeepBelowTitle(frame);

    // ---- the row of buttons ----
    const char* pageNames[] = {"btnFirst", "btnSecond", "btnThird"};
    const char* pageCaptions[] = {"首页", "次页", "三页"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new JcButton(QString::fromUtf8(pageCaptions[i]), this);
        button->setObjectName(QLatin1String(pageNames[i]));
        // The three buttons touch each other at 120, 675 and 1230 and end at 1785, 60 twips before
        // the default button.
        Place(button, kLeft + 555 * i, 6910, 555, 330);
        // `i` is captured by value, so each button keeps its own number; pages count from 1, hence
        // i + 1.
        connect(button, &QAbstractButton::clicked, this, Guarded([this, i] { RunGuarded([this, i] { ShowPage(i + 1); }); }));
        m_pageButtons[i] = button;
    }
    OnClick(AddButton(this, "btnDefault", QStringLiteral("默认"), 1845, 6910, 735), [this] { btnDefault_Click(); });
    OnClick(AddButton(this, "btnComfirm", QStringLiteral("确定"), 2640, 6910, 735), [this] { btnComfirm_Click(); });
    AddButton(this, "btnCancel", QStringLiteral("取消"), 3435, 6910, 735);  // the family closes the window

    // The design state: page 1.
    for (int i = 0; i < m_frames.size(); ++i)
        m_frames[i]->setVisible(i < 2);
    for (int i = 0; i < 3; ++i)
        m_pageButtons[i]->setBackColor(i == 0 ? kCurrentPageColor : kOtherPageColor);
}

XPCheckBox* frmSet::Check(const char* name) const
{
    // Searches nested frames too, which is how optEnter is found inside Frame1. An unknown name
    // gives null, and callers here use the result without testing it.
    return findChild<XPCheckBox*>(QLatin1String(name));
}

QRadioButton* frmSet::Option(const char* name) const
{
    return findChild<QRadioButton*>(QLatin1String(name));
}

MainHost* frmSet::MainForm() const
{
    // Null when the window has no host, so callers test the result before using it.
    return Host() ? Host()->Main() : nullptr;
}

// ---- values ----

qvset::SetValues frmSet::FormValues() const
{
    qvset::SetValues values;
    for (const qvset::SetKey& k : qvset::SetKeys()) {
        QString text;
        switch (k.kind) {
        case qvset::SetKind::Check: text = QString::number(Check(k.control)->Value()); break;
        case qvset::SetKind::Options:
            // If no option of the group is selected, the text stays empty and is passed on that
            // way, so the checks and the store see an empty value.
            for (const qvset::SetOption& o : k.options)
                if (Option(o.control)->isChecked())
                    text = QLatin1String(o.value);
            break;
        case qvset::SetKind::SendKey: {
            // The choice is read even while the two options are disabled, so it is handed to
            // JoinSendKey whether or not the box is ticked. Neither selected gives an empty key.
            const QString key = Option("optEnter")->isChecked()       ? QStringLiteral("Enter")
                                : Option("optCtrlEnter")->isChecked() ? QStringLiteral("CtrlEnter")
                                                                      : QString();
            text = qvset::JoinSendKey(Check(k.control)->Value() != 0, key);
            break;
        }
        case qvset::SetKind::Path: text = findChild<QLineEdit*>(QLatin1String(k.control))->text(); break;
        }
        values.insert(qvset::NameOf(k), text);
    }
    return values;
}

void frmSet::ShowValues(const qvset::SetValues& values)
{
    for (const qvset::SetKey& k : qvset::SetKeys()) {
        // A key missing from `values` comes back as an empty text, which clears a path box and
        // leaves a group of options without a selection.
        const QString text = values.value(qvset::NameOf(k));
        switch (k.kind) {
        case qvset::SetKind::Check: Check(k.control)->setValue(qvset::CheckValueOf(text)); break;
        case qvset::SetKind::Options: {
            QList<QRadioButton*> group;
            QList<QString> optionValues;
            for (const qvset::SetOption& o : k.options) {
                // Options and their values are gathered in the same pass so that the two lists
                // line up by index, as SelectOption needs.
                group << Option(o.control);
                optionValues << QLatin1String(o.value);
            }
            SelectOption(group, optionValues, text);
            break;
        }
        case qvset::SetKind::SendKey: {
            const qvset::SendKeyParts parts = qvset::SplitSendKey(text);
            Check(k.control)->setValue(parts.ticked ? 1 : 0);
            QRadioButton* enter = Option("optEnter");
            QRadioButton* ctrlEnter = Option("optCtrlEnter");
            // Applies the rule of chkAutoPressSendKey_Click while loading: the keys can be chosen
            // only while the box is ticked. The stored key is still selected when they are
            // disabled, so the user finds it on ticking the box.
            enter->setEnabled(parts.ticked);
            ctrlEnter->setEnabled(parts.ticked);
            SelectOption({enter, ctrlEnter}, {QStringLiteral("Enter"), QStringLiteral("CtrlEnter")}, parts.key);
            break;
        }
        case qvset::SetKind::Path: findChild<QLineEdit*>(QLatin1String(k.control))->setText(text); break;
        }
    }
}

// ---- life cycle ----

void frmSet::LoadOwn()
{
    SettingsStore* store = services().settings;
    const QString section = QStringLiteral("Set");
    // Back from the hot-key window: the values the user left, ticks not yet saved among them (the
    // hot-key switch beside the button), not the file's.
    QHash<QString, QString> kept;
    // The swap takes the parked values and leaves the run state empty, so they serve one opening
    // only; the next one reads the store again.
    kept.swap(services().run->setShownBeforeHotKeys);
    ShowValues(!kept.isEmpty() ? kept : qvset::ValuesFromFile([&](const QString& key, const QString& missing) {
        // Without a store each key falls back to the default it was asked with, so the window
        // still opens with usable values.
        return store ? store->Read(section, key, missing) : missing;
    }));
    services().run->setWindowOpen = true;
    m_ToHotKeyWindow = false;
    // A remembered number outside 1 to 3 is ignored, and the window stays on page 1 as
    // BuildControls left it.
    const int page = services().run->setPage;
    if (page >= 1 && page <= 3)
        ShowPage(page);
}

void frmSet::UnloadOwn()
{
    services().run->setWindowOpen = false;
    // Undoes the disabling of the main window. btnSetHotKey_Click relies on the order: it disables
    // the main window after closing this one, since otherwise this line would enable it again.
    if (QWidget* main = Host() ? Host()->MainWindow() : nullptr)
        main->setEnabled(true);
}

void frmSet::setVisible(bool visible)
try {
    // Applies only on the way from hidden to shown. Qt does not apply a change of modality to a
    // window that is already visible, so it has to be set before the base call.
    if (visible && !isVisible() && m_modeless) {
        setWindowModality(Qt::NonModal);
        // Owned by the main window: kept above it by the window manager, but not disabled with it.
        if (QWidget* main = Host() ? Host()->MainWindow() : nullptr) {
            // Asking for winId() creates the native windows. Before that windowHandle() can be
            // null, and there would be nothing to tie the two together.
            main->winId();
            winId();
            windowHandle()->setTransientParent(main->windowHandle());
        }
    }
    DataWindow::setVisible(visible);
} catch (...) {
    ReportAtEdge();
}

bool frmSet::eventFilter(QObject* watched, QEvent* event)
try {
    // Acts on the release of the left button and only inside the label, so pressing there and
    // dragging off before letting go does nothing. The type is tested before the casts, which are
    // valid only for mouse events.
    if (watched == lblHotKeyExplain && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && lblHotKeyExplain->rect().contains(
                                                                              static_cast<QMouseEvent*>(event)->position().toPoint())) {
        RunGuarded([this] { lblHotKeyExplain_Click(); });
        return true;
    }
    return DataWindow::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

// ---- handlers ----

void frmSet::ShowPage(int page)
{
    // One entry for each frame, in the order of m_frames. ShowPage(2) shows the entries 2 and 3,
    // the hot-key and path frames, and hides the other five.
    static const int kPageOfFrame[] = {1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 3; ++i)
        m_pageButtons[i]->setBackColor(i + 1 == page ? kCurrentPageColor : kOtherPageColor);
    for (int i = 0; i < m_frames.size(); ++i)
        m_frames[i]->setVisible(kPageOfFrame[i] == page);
    m_page = page;
    // Kept outside the window, so the next settings window opens on the same page.
    services().run->setPage = page;
}

void frmSet::btnDefault_Click()
{
    // Works on what the form shows now and puts the result back into the controls. Nothing is
    // stored until the user confirms, so cancelling still drops it.
    ShowValues(qvset::RestoredValues(FormValues()));
}

void frmSet::chkAutoPressSendKey_Click()
{
    // The handler only enables or disables the two options. Their selection is left alone, so
    // unticking and ticking again brings back the same key.
    const bool on = Check("chkAutoPressSendKey")->Value() != 0;
    Option("optEnter")->setEnabled(on);
    Option("optCtrlEnter")->setEnabled(on);
}

void frmSet::PickFolder(QLineEdit* box, const QString& title)
{
    // The picker service is optional; without it the button does nothing and the path can still be
    // typed.
    qvui::FolderPicker* picker = services().folderPicker;
    if (!picker)
        return;
    const QString folder = BrowseForFolder(*picker, this, title);
    if (!folder.isEmpty())  // a cancelled picker leaves the field as it was
        box->setText(folder);
}

void frmSet::btnDBSelectPath_Click()
{
    PickFolder(txtDatabasePath, QStringLiteral("请选择共享数据库路径："));
}

void frmSet::btnBackupSelectPath_Click()
{
    PickFolder(txtBackupInitPath, QStringLiteral("请选择备份初始化路径："));
}

void frmSet::btnBackupSelectPathPer_Click()
{
    PickFolder(txtBackupInitPathPer, QStringLiteral("请选择私人备份初始化路径："));
}

void frmSet::lblHotKeyExplain_Click()
{
    Message(qvset::HotKeyExplainText());
}

void frmSet::btnComfirm_Click()
{
    // Set before anything else, so it is already in place when the hot keys are switched on
    // further down.
    services().run->hotKeyReporter = HotKeyReporter::Settings;
    // Taken once, so the values that pass the check are the very ones that get written.
    const qvset::SetValues values = FormValues();
    // Gives the check its view of the disk: one function tests for a folder, the other for the
    // shared database file, whose path SharedDbPathFor makes from the folder.
    const qvset::SetCheckFacts facts{
        [](const QString& path) { return FolderExists(path); },
        [](const QString& path) { return FileExists(SharedDbPathFor(path)); },
    };
    if (const std::optional<qvset::SetCheckFailure> failure = qvset::FirstSetCheckFailure(values, facts)) {
        // Only the shared database path and the backup path have a box to go to. For a failure in
        // another field `box` stays null, and the user gets the message on the current page.
        QLineEdit* box = failure->field == qvset::SetField::DatabasePath ? txtDatabasePath
                         : failure->field == qvset::SetField::BackupPath ? txtBackupInitPath
                                                                         : nullptr;
        // The page changes before the message appears, so the field in question is visible behind
        // it. The focus is set after the message, which would otherwise take it away again.
        if (box)
            ShowPage(2);  // the path fields lie on page 2
        Message(failure->message);
        if (box) {
            box->setCursorPosition(int(box->text().size()));
            box->setFocus();
        }
        // Nothing has been written at this point, so the window stays open with the user's input
        // untouched.
        return;
    }

    const auto written = qvset::WrittenSetValues(values);
    SettingsStore* store = services().settings;
    QString error;
    // A missing store is handled like a failed write: the user sees the error, the window stays
    // open and the running configuration is not changed.
    if (!store || !store->WriteKeys(QStringLiteral("Set"), written, &error)) {
        Message(qvdw::ErrorText(qvdw::ErrorLabel(Descriptor(), qvdw::Handler::Action), kSettingsWriteError, error));
        return;
    }
    // Comes after the successful write, so the running configuration does not take on values that
    // the store refused. The callback rebuilds the chat window table from the configuration.
    qvset::ApplySetCopies(*services().config, written, [this] { BuildChatWindowTable(*services().config); });
    // The database layer keeps the shared file's folder it was handed: the next open goes to the new one.
    SetSharedDbFolder(services().config->Text(SettingKey::DatabasePath));
    if (MainHost* main = MainForm()) {
        // Two separate tests: a stored value that counts as neither off nor on leaves the hot keys
        // as they are.
        if (services().config->IsOff(SettingKey::StartHotKey))
            main->DisableHotKeys();
        else if (services().config->IsOn(SettingKey::StartHotKey))
            main->EnableHotKeys();
    }
    Message(qvset::SetSavedText());
    close();
}

void frmSet::btnSetHotKey_Click()
{
    const QString hotKeyWindow = QStringLiteral("frmHotKey");
    // Tested before anything is changed, so a missing opener leaves the form, the hot keys and the
    // main window as they were.
    if (!m_openers.Has(hotKeyWindow))
        return;  // without the hot-key window the settings stay open
    m_ToHotKeyWindow = true;
    // Saved before close(), so ticks and paths the user has not confirmed come back when the
    // settings window is opened again.
    services().run->setShownBeforeHotKeys = FormValues();
    // In the modeless case closing deletes the window, but Qt puts that off until control is back
    // in the event loop, so the members can still be used in the lines below.
    close();
    // The hook stays off while the hot-key window is open: it was off before this window opened.
    if (WheelHook* wheel = services().wheel)
        wheel->Remove();
    MainHost* main = MainForm();
    // Goes by the configuration in force, not by the tick on the form, which may not have been
    // saved yet.
    if (main && services().config->IsOn(SettingKey::StartHotKey))
        main->DisableHotKeys();
    // Must follow close(), because UnloadOwn enables the main window.
    if (QWidget* mainWindow = Host() ? Host()->MainWindow() : nullptr)
        mainWindow->setEnabled(false);
    // Comes last, when the hot keys are off and the main window is disabled, so the hot-key window
    // starts in that state.
    m_openers.Open(hotKeyWindow, services());
}

// ---- opening ----

frmSet* ShowSettingsModeless(const Services& services, const DataWindowOpeners& openers)
{
    auto* window = new frmSet(services, openers);
    // The window deletes itself when closed, so the returned pointer is valid only until then and
    // the caller must not delete it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Set before loading, because setVisible looks at the flag when the window is first shown.
    window->SetModeless(true);
    window->Load();
    return window;
}

void ProgramSettingsWindows::ShowSettings(MainHost& window)
{
    (void)window;
    // This one lives on the stack and is destroyed when the call ends, so it must not get the
    // delete-on-close attribute that ShowSettingsModeless sets.
    frmSet settings(m_services, m_openers);
    settings.Open();
}

void ProgramSettingsWindows::CheckForUpdate()
{
    ::CheckForUpdate(m_services);
}

bool ProgramSettingsWindows::SettingsVisible() const
{
    // Looks through the program's top-level windows by object name and keeps no pointer, so it
    // finds a visible settings window whichever way it was opened. A hidden one does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("frmSet"))
            return true;
    return false;
}
