/*
 * Builds and runs the edit area of the knowledge windows, with the window kind deciding which
 * controls exist and where they sit. Choices in the two category boxes flow one way: the big
 * category's id is looked up, the small box is refilled from it, and the small id is then set or
 * emptied. Selections made from code change a box with its signals blocked and then call the same
 * handling directly. The category list has to be filled before names can be selected in it. The
 * layout functions are pure arithmetic in twips, turned into pixels when the controls are placed.
 */
#include "knowledge/knowledge_fields.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSqlRecord>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "ui/common/combo_database.h"
#include "ui/common/data_window.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"
#include "ui/common/control_tweaks.h"

namespace {

using qvui::Named;
using qvui::NewButton;
using qvui::NewLabel;
using qvui::Placed;

// Where the edit fields sit: inside frameEdit in the edit window, at the same place on the
// window in the others. Field rectangles below are relative to this origin.
constexpr QRect kFrameEdit(120, 480, 6730, 6390);

constexpr QRect kLabel1(150, 300, 600, 255);
constexpr QRect kTxtCaption(750, 240, 3950, 330);
constexpr QRect kLabel2(150, 720, 600, 255);
constexpr QRect kTxtDescribe(750, 660, 3950, 4290);
constexpr QRect kImgPhoto(4850, 240, 1700, 1700);
constexpr QRect kLblView(5150, 2010, 450, 255);
// Centred under the picture: 4850 + 1700 / 2 and 5475 + 450 / 2 both give 5700.
constexpr QRect kLblViewAlone(5475, 2010, 450, 255);  // the view window has no "清除" beside it
constexpr QRect kLblClear(5850, 2010, 450, 255);
constexpr QRect kLblGoodsType(750, 5050, 900, 255);
// 100 twips wider than the small-category box beside it: a big category's name such as
// "飞利浦热水器专区0" is wholly shown beside the drop-down's arrow.
constexpr QRect kCbGoodsType(750, 5335, 2000, 315);
constexpr QRect kLblGoods(2850, 5050, 900, 255);
constexpr QRect kCbGoods(2850, 5335, 1900, 315);
constexpr QRect kChkCommon(4950, 5335, 900, 315);

// Buttons, on the window, below the fields.
constexpr int kButtonTop = 6960;
constexpr int kButtonHeight = 330;
// The two button rows share one top, since a window gets one row or the other. Neighbours stand
// 120 twips apart, for example 4290 + 1200 + 120 = 5610.
constexpr QRect kBtnConfirm(4290, kButtonTop, 1200, kButtonHeight);
constexpr QRect kBtnCancel(5610, kButtonTop, 1200, kButtonHeight);
constexpr QRect kBtnCopyCaption(360, kButtonTop, 1350, kButtonHeight);
constexpr QRect kBtnCopyDescribe(1830, kButtonTop, 1350, kButtonHeight);
constexpr QRect kBtnCopyCaptionDescribe(3300, kButtonTop, 1950, kButtonHeight);
constexpr QRect kBtnCopyPic(5370, kButtonTop, 1350, kButtonHeight);

constexpr int kComboDropPixels = 350;

// Gives an empty string for a null value and equally for a column the record doesn't have, so a
// misspelled column name shows up as empty text, not as an error.
QString TextOf(const QSqlRecord& r, const char* column)
{
    const QVariant v = r.value(QString::fromLatin1(column));
    return v.isNull() ? QString("") : v.toString();
}

// Reads the row for `id`, bound to the single placeholder in `sql`. No row is an error here, so
// callers that read before touching a control leave the window unchanged when the record is gone.
QSqlRecord ReadOneRow(const QString& sql, qint64 id)
{
    const QList<QSqlRecord> rows = QueryRowsShared(sql, {id});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("找不到编号为 ") + QString::number(id) + QStringLiteral(" 的记录"),
                      sql);
    return rows.first();
}

}  // namespace

// ---- layout arithmetic ---------------------------------------------------------------------------

KnowledgeEditLayout KnowledgeEditDesignLayout()
{
    // Filled by position, so the order must follow the members of KnowledgeEditLayout. They are
    // all QRect: two swapped entries would still compile and put the controls in each other's
    // place.
    return {kFrameEdit, kTxtDescribe, kLblGoodsType, kLblGoods, kCbGoodsType,
            kCbGoods,   kChkCommon,   kBtnConfirm,   kBtnCancel};
}

// Each step uses results of the ones before, so the order matters. A window 6380 high gives
// frameEdit 5390 and txtDescribe 3290, labels at 660 + 3290 + 100 = 4050, boxes at 4050 + 255 + 30
// = 4335 and buttons at 480 + 5390 + 90 = 5960. A height of 7380 gives the design values back. The
// description box has a positive height only above 3090.
KnowledgeEditLayout KnowledgeEditLayoutFor(const KnowledgeEditLayout& design, int windowHeight)
{
    KnowledgeEditLayout l = design;
    l.frameEdit.setHeight(windowHeight - 990);
    l.txtDescribe.setHeight(l.frameEdit.height() - 2100);
    // Uses top plus height because QRect::bottom() is one less than that sum.
    l.lblGoodsType.moveTop(l.txtDescribe.top() + l.txtDescribe.height() + 100);
    l.lblGoods.moveTop(l.lblGoodsType.top());
    l.cbGoodsType.moveTop(l.lblGoodsType.top() + l.lblGoodsType.height() + 30);
    l.cbGoods.moveTop(l.cbGoodsType.top());
    l.chkCommon.moveTop(l.cbGoodsType.top());
    l.btnConfirm.moveTop(l.frameEdit.top() + l.frameEdit.height() + 90);
    l.btnCancel.moveTop(l.btnConfirm.top());
    return l;
}

// ---- the controls --------------------------------------------------------------------------------

KnowledgeFields::KnowledgeFields(QWidget* window, const Settings& config, KnowledgeWindowKind kind, Guard guard)
    : QObject(window), m_kind(kind), m_window(window), m_config(config), m_guard(std::move(guard))
{
    // The frame has to be made before CreateFields, which takes both the parent and the origin of
    // the fields from it. The category boxes aren't read from the database here; that waits for
    // FillGoodsTypes.
    setObjectName(QStringLiteral("knowledgeFields"));
    QWidget* host = window;
    if (kind == KnowledgeWindowKind::Edit || kind == KnowledgeWindowKind::Manager) {
        m_frameEdit = Named(new QFrame(window), kind == KnowledgeWindowKind::Edit ? "frameEdit" : "Frame1");
        m_frameEdit->setFrameShape(QFrame::StyledPanel);
        m_frameEdit->setGeometry(TwipsRectToPixels(kFrameEdit));
        host = m_frameEdit;
    }
    CreateFields(host);
    CreateButtons(window);
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    if (auto* data = qobject_cast<DataWindow*>(window))
        data->SetCategoryRefill([this] { FillGoodsTypes(); });
}

void KnowledgeFields::CreateFields(QWidget* host)
{
    const bool view = m_kind == KnowledgeWindowKind::View;
    // Outside the frame the fields take the frame's place on the window.
    const QPoint origin = m_frameEdit ? QPoint(0, 0) : kFrameEdit.topLeft();
    // For example txtCaption at (750, 240) stays there inside the frame, but goes to (870, 720)
    // when it is placed straight on the window.
    auto at = [origin](const QRect& r) { return r.translated(origin); };

    m_Label1 = NewLabel(host, "Label1", QStringLiteral("标题："), at(kLabel1));
    m_txtCaption = Named(new LimitedLineEdit(host), "txtCaption");
    m_txtCaption->setTypingLimit(view ? kKnowledgeViewCaptionLimit : kKnowledgeCaptionLimit);
    m_txtCaption->setGeometry(TwipsRectToPixels(at(kTxtCaption)));

    m_Label2 = NewLabel(host, "Label2", QStringLiteral("描述："), at(kLabel2));
    m_txtDescribe = Named(new LimitedPlainTextEdit(host), "txtDescribe");
    m_txtDescribe->setTypingLimit(kKnowledgeDescribeLimit);
    m_txtDescribe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDescribe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtDescribe->setGeometry(TwipsRectToPixels(at(kTxtDescribe)));

    m_lblGoodsType = NewLabel(host, "lblGoodsType", QStringLiteral("大类："), at(kLblGoodsType));
    m_cbGoodsType = qvui::NewComboBox(host, "cbGoodsType", at(kCbGoodsType));
    m_lblGoods = NewLabel(host, "lblGoods", QStringLiteral("小类："), at(kLblGoods));
    m_cbGoods = qvui::NewComboBox(host, "cbGoods", at(kCbGoods));
    // The same state GoodsTypeChosen gives when no big category is chosen, so the box is
    // consistent before the first fill.
    m_cbGoods->addItem(QStringLiteral("请选择小类"));
    m_cbGoods->setEnabled(false);
    for (QComboBox* combo : {m_cbGoodsType, m_cbGoods})
        SetComboDropHeight(combo, kComboDropPixels);
    // Only the user's choices come through the signals; code runs the handling itself.
    connect(m_cbGoodsType, &QComboBox::activated, this, Guarded([this] { m_guard([this] { GoodsTypeChosen(); }); }));
    connect(m_cbGoods, &QComboBox::activated, this, Guarded([this] { m_guard([this] { GoodsChosen(); }); }));

    if (!view) {
        m_chkCommon = new XPCheckBox(QStringLiteral("chkCommon"), host);
        m_chkCommon->setCaption(QStringLiteral("常用"));
        const QColor back = qvskin::DialogBackColor();
        m_chkCommon->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
        m_chkCommon->setGeometry(TwipsRectToPixels(at(kChkCommon)));
    }

    m_imgPhoto = Placed(new QWidget(host), "imgPhoto", at(kImgPhoto));
    m_lblView = NewLabel(host, "lblView", QStringLiteral("查看"), at(view ? kLblViewAlone : kLblView));
    m_lblView->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter turns the mouse releases into one.
    m_lblView->installEventFilter(this);
    if (!view) {
        m_lblClear = NewLabel(host, "lblClear", QStringLiteral("清除"), at(kLblClear));
        m_lblClear->setCursor(Qt::PointingHandCursor);
        m_lblClear->installEventFilter(this);
    }

    // Read-only rather than disabled, so the texts can still be selected. cbGoods needs no line
    // here: it was disabled above, and GoodsTypeChosen leaves that alone for this kind.
    if (view) {
        m_txtCaption->setReadOnly(true);
        m_txtDescribe->setReadOnly(true);
        m_cbGoodsType->setEnabled(false);
    }
}

void KnowledgeFields::CreateButtons(QWidget* window)
{
    if (m_kind == KnowledgeWindowKind::Manager)
        return;  // the manager has buttons of its own
    // New and Edit get this pair. The pointers of the buttons a kind doesn't create stay null.
    if (m_kind != KnowledgeWindowKind::View) {
        m_btnConfirm = NewButton(window, "btnConfirm", QStringLiteral("确定"), kBtnConfirm);
        m_btnCancel = NewButton(window, "btnCancel", QStringLiteral("取消"), kBtnCancel);
        return;
    }
    m_btnCopyCaption = NewButton(window, "btnCopyCaption", QStringLiteral("复制标题"), kBtnCopyCaption);
    m_btnCopyDescribe = NewButton(window, "btnCopyDescribe", QStringLiteral("复制描述"), kBtnCopyDescribe);
    m_btnCopyCaptionDescribe =
        NewButton(window, "btnCopyCaptionDescribe", QStringLiteral("复制标题和描述"), kBtnCopyCaptionDescribe);
    m_btnCopyPic = NewButton(window, "btnCopyPic", QStringLiteral("复制图片"), kBtnCopyPic);
}

void KnowledgeFields::SetPictureBox(QWidget* box)
{
    // Passing the current box again must do nothing, since the code below would delete it and keep
    // a dangling pointer.
    if (!box || box == m_imgPhoto)
        return;
    QWidget* host = m_imgPhoto->parentWidget();
    // Taken before the old box is deleted, as it is the source of both the parent and the place,
    // including any move since creation.
    const QRect geometry = m_imgPhoto->geometry();
    box->setParent(host);
    box->setObjectName(QStringLiteral("imgPhoto"));
    box->setGeometry(geometry);
    // Needed because setParent hides a widget.
    box->show();
    delete m_imgPhoto;
    m_imgPhoto = box;
}

// Emits a click for a left-button release that ends inside the label; dragging off the label
// before letting go cancels it. The event is never swallowed, so the label still handles it as
// usual.
bool KnowledgeFields::eventFilter(QObject* watched, QEvent* event)
try {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* label = qobject_cast<QWidget*>(watched);
        if (label && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (watched == m_lblView)
                emit lblViewClicked();
            else if (watched == m_lblClear)
                emit lblClearClicked();
        }
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    // Exceptions must not travel through Qt's event dispatch, so they end here, and the false
    // returned lets the event go on.
    ReportAtEdge();
    return {};
}

// ---- category boxes ------------------------------------------------------------------------------

void KnowledgeFields::FillGoodsTypes()
{
    {
        // The block limits the signal blocker to the refill; the handling below runs once, by the
        // direct call.
        const QSignalBlocker quiet(m_cbGoodsType);
        FillComboShared(QStringLiteral("请选择大类"), QStringLiteral("name"), QStringLiteral("type"), m_cbGoodsType,
                        m_config.Order(), QStringLiteral(" where itemid=?"), {2});
    }
    GoodsTypeChosen();
}

// Carries a big-category choice through to the small one. The id is looked up first because both
// the refill and the enabling depend on it: with id "12", cbGoods lists the goods rows whose
// typeid is 12; with an empty id it keeps just its prompt. Callers need not reset the small
// category themselves.
void KnowledgeFields::GoodsTypeChosen()
{
    m_ids.txtGoodsTypeid = LookupComboIdShared(QStringLiteral("name"), QStringLiteral("type"), m_cbGoodsType,
                                               QStringLiteral(" and itemid=?"), {2});
    const bool view = m_kind == KnowledgeWindowKind::View;
    const QString typeId = m_ids.txtGoodsTypeid.trimmed();
    {
        const QSignalBlocker quiet(m_cbGoods);
        if (!typeId.isEmpty()) {
            FillComboShared(QStringLiteral("请选择小类"), QStringLiteral("name"), QStringLiteral("goods"), m_cbGoods,
                            m_config.Order(), QStringLiteral(" where typeid=?"), {typeId.toLongLong()});
        } else {
            m_cbGoods->clear();
            m_cbGoods->addItem(QStringLiteral("请选择小类"));
            m_cbGoods->setCurrentIndex(0);
        }
    }
    if (!view)
        m_cbGoods->setEnabled(!typeId.isEmpty());
    // Entry 0 of the refilled list is chosen, as a choice of the user's would be.
    GoodsChosen();
}

// Index 0 is the prompt and -1 means no selection; both leave the small id empty without a query.
// Otherwise the name is looked up within the chosen big category, so a small category of the same
// name under another one isn't taken.
void KnowledgeFields::GoodsChosen()
{
    const QString typeId = m_ids.txtGoodsTypeid.trimmed();
    if (m_cbGoods->currentIndex() <= 0 || typeId.isEmpty()) {
        m_ids.txtGoodsid = QString("");
        return;
    }
    m_ids.txtGoodsid = LookupComboIdShared(QStringLiteral("name"), QStringLiteral("goods"), m_cbGoods,
                                           QStringLiteral(" and typeid=?"), {typeId.toLongLong()});
}

// The big category must come first: its handling refills cbGoods, which provides the entries for
// the second search and would wipe out a small category selected earlier. Names are matched whole
// and by case against entries already listed, so FillGoodsTypes has to have run.
void KnowledgeFields::SelectByNames(const QString& goodsTypeName, const QString& goodsName)
{
    // A name that no entry shows selects nothing, so nothing is handled either.
    auto select = [](QComboBox* combo, const QString& name) {
        if (combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            return false;
        const QSignalBlocker quiet(combo);
        SelectComboItemByText(combo, name);
        return true;
    };
    if (select(m_cbGoodsType, goodsTypeName))
        GoodsTypeChosen();
    if (select(m_cbGoods, goodsName))
        GoodsChosen();
}

void KnowledgeFields::SelectCategories(QChar letter, qint64 id)
{
    QString sql;
    // Both queries return the columns goodsname and typename, the first through an alias, so the
    // code after them serves either letter.
    if (letter == QChar('G'))
        sql = QStringLiteral("select name as goodsname,typename from v_goods where id=?");
    else if (letter == QChar('K'))
        sql = QStringLiteral("select goodsname,typename from v_knowledge where id=?");
    else
        return;
    const QSqlRecord row = ReadOneRow(sql, id);
    SelectByNames(TextOf(row, "typename"), TextOf(row, "goodsname"));
}

void KnowledgeFields::LoadCategories(qint64 id)
{
    const QSqlRecord row =
        ReadOneRow(QStringLiteral("select goodsid,goodsname,typename,typeid,commonflag from v_knowledge where id=?"), id);
    // Kept as the row's own ids, apart from m_ids, which SelectByNames sets from what the boxes
    // show. Later choices change m_ids but not these.
    m_loaded.txtGoodsTypeidPre = TextOf(row, "typeid");
    m_loaded.txtGoodsidPre = TextOf(row, "goodsid");
    // A null flag becomes 0.
    m_loaded.chkCommonPre = row.value(QStringLiteral("commonflag")).toInt();
    if (m_chkCommon)
        m_chkCommon->setValue(m_loaded.chkCommonPre);
    SelectByNames(TextOf(row, "typename"), TextOf(row, "goodsname"));
}

void KnowledgeFields::ApplyEditLayout(const KnowledgeEditLayout& l)
{
    // Without a frame the fields sit at window coordinates, and these frame-relative rectangles
    // would misplace them. The frame also guarantees chkCommon, since the kinds that have one
    // create the other; the buttons are tested because the manager has a frame but no buttons.
    if (!m_frameEdit)
        return;
    m_frameEdit->setGeometry(TwipsRectToPixels(l.frameEdit));
    m_txtDescribe->setGeometry(TwipsRectToPixels(l.txtDescribe));
    m_lblGoodsType->setGeometry(TwipsRectToPixels(l.lblGoodsType));
    m_lblGoods->setGeometry(TwipsRectToPixels(l.lblGoods));
    m_cbGoodsType->setGeometry(TwipsRectToPixels(l.cbGoodsType));
    m_cbGoods->setGeometry(TwipsRectToPixels(l.cbGoods));
    m_chkCommon->setGeometry(TwipsRectToPixels(l.chkCommon));
    if (m_btnConfirm)
        m_btnConfirm->setGeometry(TwipsRectToPixels(l.btnConfirm));
    if (m_btnCancel)
        m_btnCancel->setGeometry(TwipsRectToPixels(l.btnCancel));
}

void KnowledgeFields::FocusField(KnowledgeField field) const
{
    QWidget* focus = nullptr;
    switch (field) {
    case KnowledgeField::Title: focus = m_txtCaption; break;
    case KnowledgeField::Description: focus = m_txtDescribe; break;
    case KnowledgeField::BigCategory: focus = m_cbGoodsType; break;
    case KnowledgeField::SmallCategory: focus = m_cbGoods; break;
    case KnowledgeField::None: break;
    }
    // A disabled box can't take the focus; cbGoods is disabled while no big category is chosen,
    // and the focus then stays where it was.
    if (focus && focus->isEnabled())
        focus->setFocus();
}
