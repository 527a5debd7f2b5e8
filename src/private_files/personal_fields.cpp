/*
 * Builds and runs the controls in which a private item is shown and typed, for all window kinds
 * from one constructor. The kind decides the frame, the rectangles, the buttons and whether
 * anything can be changed; controls a kind lacks stay null, which later code has to allow for. The
 * category box shows only names, so the matching id is kept beside it in m_typeId and is looked up
 * again after a selection made by code. The categories must be filled in before one can be
 * selected, and a save gets texts, index and id together as one form.
 */
#include "private_files/personal_fields.h"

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
#include "controls/image_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_fields.h"
#include "ui/common/combo_database.h"
#include "ui/common/data_window.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"
#include "ui/common/twips_controls.h"
#include "ui/common/control_tweaks.h"

namespace {

using qvui::Named;
using qvui::NewButton;
using qvui::NewLabel;
using qvui::Placed;

// The dialogs' frame (frameEdit in the Edit window, Frame1 in the View window; the New window
// places the same fields on itself at the frame's place).
constexpr QRect kDialogFrame(120, 450, 6480, 6360);
// Same corner and width as the dialogs' frame but only 3290 high, so it ends at 3740 (450 + 3290)
// and leaves the space below it free.
constexpr QRect kManagerFrame(120, 450, 6480, 3290);

// Inside the frame. "清除" and "查看" stand in a column left of the picture box, level with its top
// and its bottom: on the box they would hide the picture, below it they would run into the
// description box.
struct FieldPlaces {
    QRect titleLabel, txtCaption, descLabel, txtDescribe, lblType, cbType, imgPhoto, lblClear, lblView;
};
// The title box reaches x 5320 (120 + 5200) and so runs into the column of the two labels, which
// starts at 5055. It fits because its y range, 500 to 830, lies between the end of "清除" at 480 and
// the start of "查看" at 855; whoever moves one of them has to check the others.
constexpr FieldPlaces kDialogPlaces{{120, 210, 645, 330},   {120, 500, 5200, 330},  {120, 930, 645, 270},
                                    {120, 1220, 6220, 4260}, {120, 5580, 1200, 330}, {120, 5940, 6220, 315},
                                    {5505, 255, 825, 825},  {5055, 255, 390, 225},  {5055, 855, 390, 225}};
// Here the title box stops at 4650, left of the label column. The description is 1200 high instead
// of 4260, which brings the category row up to 2520.
constexpr FieldPlaces kManagerPlaces{{120, 210, 645, 330},   {120, 500, 4530, 330},  {120, 930, 645, 330},
                                     {120, 1215, 6220, 1200}, {120, 2520, 1200, 330}, {120, 2820, 6220, 315},
                                     {5505, 255, 825, 825},  {5055, 255, 390, 225},  {5055, 855, 390, 225}};

// Buttons on the window.
constexpr int kButtonTop = 6920;
// The row starts at 6920, which is 110 below the end of the dialogs' frame (450 + 6360 = 6810).
constexpr QRect kBtnConfirm(3960, kButtonTop, 1200, 330);
// Ends at 6600 (5400 + 1200), flush with the frame's right edge (120 + 6480).
constexpr QRect kBtnCancel(5400, kButtonTop, 1200, 330);

// In pixels, unlike the rectangles above, which are in twips.
constexpr int kComboDropPixels = 350;

}  // namespace

PersonalEditLayout PersonalEditDesignLayout()
{
    return {kDialogFrame, kDialogPlaces.txtDescribe, kDialogPlaces.lblType, kDialogPlaces.cbType, kBtnConfirm,
            kBtnCancel};
}

PersonalEditLayout PersonalEditLayoutFor(const PersonalEditLayout& design, int windowHeight)
{
    // The knowledge Edit window's arithmetic: its category row is this window's one box.
    KnowledgeEditLayout k;
    // The one category label and box are entered for both columns of the knowledge row, and the
    // box for chkCommon too, so the borrowed arithmetic has a real rectangle for each. Only the
    // first column is read back.
    k.frameEdit = design.frameEdit;
    k.txtDescribe = design.txtDescribe;
    k.lblGoodsType = design.lblType;
    k.lblGoods = design.lblType;
    k.cbGoodsType = design.cbType;
    k.cbGoods = design.cbType;
    k.chkCommon = design.cbType;
    k.btnConfirm = design.btnConfirm;
    k.btnCancel = design.btnCancel;
    const KnowledgeEditLayout l = KnowledgeEditLayoutFor(k, windowHeight);
    return {l.frameEdit, l.txtDescribe, l.lblGoodsType, l.cbGoodsType, l.btnConfirm, l.btnCancel};
}

PersonalFields::PersonalFields(DataWindow* window, PersonalWindowKind kind)
    : QObject(window), m_window(window), m_kind(kind)
{
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    window->SetCategoryRefill([this] { FillCategories(); });
    setObjectName(QStringLiteral("personalFields"));
    const bool manager = kind == PersonalWindowKind::Manager;
    const bool view = kind == PersonalWindowKind::View;
    const FieldPlaces& at = manager ? kManagerPlaces : kDialogPlaces;
    QWidget* host = window;
    // New has no frame, so its controls stand on the window and each rectangle is shifted by the
    // frame's corner: the title box at (120, 500) lands at (240, 950). In the other kinds the
    // frame itself supplies that offset, and origin becomes zero.
    QPoint origin = kDialogFrame.topLeft();
    if (kind != PersonalWindowKind::New) {
        m_frame = Placed(new QFrame(window), kind == PersonalWindowKind::Edit ? "frameEdit" : "Frame1",
                         manager ? kManagerFrame : kDialogFrame);
        m_frame->setFrameShape(QFrame::StyledPanel);
        host = m_frame;
        origin = QPoint(0, 0);
    }
    auto place = [origin](const QRect& r) { return r.translated(origin); };

    NewLabel(host, manager ? "lblTitleKnow" : "Label1", QStringLiteral("标题："), place(at.titleLabel));
    m_txtCaption = Placed(new LimitedLineEdit(host), "txtCaption", place(at.txtCaption));
    m_txtCaption->setTypingLimit(kPersonalCaptionLimit);
    NewLabel(host, manager ? "lblDesc" : "Label2", QStringLiteral("描述："), place(at.descLabel));
    m_txtDescribe = Placed(new LimitedPlainTextEdit(host), "txtDescribe", place(at.txtDescribe));
    m_txtDescribe->setTypingLimit(kPersonalDescribeLimit);
    m_txtDescribe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDescribe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lblType = NewLabel(host, "lblType", QStringLiteral("分类："), place(at.lblType));
    m_cbType = qvui::NewComboBox(host, "cbType", place(at.cbType));
    SetComboDropHeight(m_cbType, kComboDropPixels);
    // Only the user's choices come through the signal; code runs the handling itself.
    connect(m_cbType, &QComboBox::activated, this,
            Guarded([this] { m_window->RunGuarded([this] { CategoryChosen(); }, qvdw::Handler::Other); }));

    m_area = new PictureArea(window, PersonalPictureStore(),
                             view ? PictureArea::Choice::None : PictureArea::Choice::Allowed);
    QWidget* box = m_area->imgPhoto();
    // Moved into the host so that its rectangle counts from the same corner as those of the other
    // controls.
    box->setParent(host);
    box->setObjectName(QStringLiteral("imgPhoto"));
    box->setGeometry(TwipsRectToPixels(place(at.imgPhoto)));
    // Qt hides a widget when setParent gives it a new parent, so it has to be shown again.
    box->show();

    m_lblView = NewLabel(host, "lblView", QStringLiteral("查看"), place(at.lblView));
    m_lblView->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal; eventFilter picks the clicks up.
    m_lblView->installEventFilter(this);
    m_lblView->raise();
    if (!view) {
        m_lblClear = NewLabel(host, "lblClear", QStringLiteral("清除"), place(at.lblClear));
        m_lblClear->setCursor(Qt::PointingHandCursor);
        m_lblClear->installEventFilter(this);
        m_lblClear->raise();
    }

    if (view) {
        m_txtCaption->setReadOnly(true);
        m_txtDescribe->setReadOnly(true);
        // A combo box has no read-only state like the text boxes, so it is disabled instead.
        m_cbType->setEnabled(false);
        m_btnCopyCaption = NewButton(window, "btnCopyCaption", QStringLiteral("复制标题"), {120, kButtonTop, 1100, 330});
        m_btnCopyDescribe =
            NewButton(window, "btnCopyDescribe", QStringLiteral("复制描述"), {1300, kButtonTop, 1100, 330});
        m_btnCopyPic = NewButton(window, "btnCopyPic", QStringLiteral("复制图片"), {2510, kButtonTop, 1100, 330});
        m_btnCopyCaptionDescribe = NewButton(window, "btnCopyCaptionDescribe", QStringLiteral("复制标题和描述"),
                                             {5070, kButtonTop, 1530, 330});
    } else if (!manager) {
        m_btnConfirm = NewButton(window, "btnConfirm", QStringLiteral("确定"), kBtnConfirm);
        m_btnCancel = NewButton(window, "btnCancel", QStringLiteral("取消"), kBtnCancel);
    }
}

// Turns a left-button release on one of the two labels into a click. Qt sends the release to the
// widget that was pressed even when the pointer has left it, so the position is tested against the
// label's rectangle: dragging out before letting go does nothing.
bool PersonalFields::eventFilter(QObject* watched, QEvent* event)
try {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* label = qobject_cast<QWidget*>(watched);
        if (label && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (watched == m_lblView)
                m_area->ViewClick();
            else if (watched == m_lblClear)
                m_area->ClearClick();
        }
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    // An exception must not travel through Qt's event delivery, so it ends here. The empty value
    // is false, which leaves the event unconsumed.
    ReportAtEdge();
    return {};
}

void PersonalFields::FillCategories()
{
    {
        // Filling changes the current entry, and listeners must not react to a half-filled box.
        const QSignalBlocker quiet(m_cbType);
        FillComboPersonal(kPersonalCategoryPrompt, QStringLiteral("name"), QStringLiteral("personaltype"), m_cbType,
                          m_window->services().config->Order());
    }
    // Entry 0 is the prompt and stands for no category, so the id of an earlier choice must go
    // too.
    m_typeId = QString("");
}

// Works from what the box shows now and finds the id by that name, so it has to run after the
// selection has changed, not before.
void PersonalFields::CategoryChosen()
{
    // Emptied first: a lookup that fails leaves no id of another category behind.
    m_typeId = QString("");
    m_typeId = LookupComboIdPersonal(QStringLiteral("name"), QStringLiteral("personaltype"), m_cbType);
}

// Selects and then runs the handling itself, because QComboBox::activated is not emitted for a
// selection made by code. A name that differs even in case returns before anything is touched, so
// choice and id still belong together.
void PersonalFields::SelectCategoryByName(const QString& name)
{
    if (m_cbType->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    {
        const QSignalBlocker quiet(m_cbType);
        SelectComboItemByText(m_cbType, name);
    }
    CategoryChosen();
}

// Takes the way through the name, so that the box and m_typeId are set by the same path as in a
// selection by name. The stored name is trimmed first and must then equal an entry's text.
void PersonalFields::SelectCategoryById(qint64 id)
{
    const QList<QSqlRecord> rows =
        QueryRowsPersonal(QStringLiteral("select name from personaltype where id=?"), {id});
    if (!rows.isEmpty())
        SelectCategoryByName(rows.first().value(0).toString().trimmed());
}

// Hands the texts over untrimmed, since the save trims them. The check works on the index, while
// the written row takes the id, so both go along.
PersonalForm PersonalFields::Form() const
{
    PersonalForm f;
    f.title = m_txtCaption->text();
    f.description = m_txtDescribe->toPlainText();
    f.categoryIndex = m_cbType->currentIndex();
    f.categoryId =
        ShownCategoryId(DbKind::Personal, m_typeId, QStringLiteral("name"), QStringLiteral("personaltype"), m_cbType);
    f.categoryName = m_cbType->currentText();
    return f;
}

void PersonalFields::ShowCheck(const KnowledgeCheck& check)
{
    m_window->Message(check.message);
    QWidget* focus = nullptr;
    switch (check.focus) {
    case KnowledgeField::Title: focus = m_txtCaption; break;
    case KnowledgeField::Description: focus = m_txtDescribe; break;
    case KnowledgeField::BigCategory: focus = m_cbType; break;
    // A private item has no second category level, and a title already in use names no field, so
    // the focus stays where it is.
    case KnowledgeField::SmallCategory:
    case KnowledgeField::None: break;
    }
    if (focus && focus->isEnabled())
        focus->setFocus();
}

// Leaves the category choice and the picture as they are.
void PersonalFields::ClearTexts()
{
    m_txtCaption->clear();
    m_txtDescribe->clear();
    m_txtCaption->setFocus();
}

void PersonalFields::ApplyEditLayout(const PersonalEditLayout& l)
{
    // Without a frame the controls stand on the window, and rectangles that count from the frame's
    // corner would put them in the wrong place.
    if (!m_frame)
        return;
    m_frame->setGeometry(TwipsRectToPixels(l.frameEdit));
    m_txtDescribe->setGeometry(TwipsRectToPixels(l.txtDescribe));
    m_lblType->setGeometry(TwipsRectToPixels(l.lblType));
    m_cbType->setGeometry(TwipsRectToPixels(l.cbType));
    // Null in Manager and View, which have a frame but not these buttons.
    if (m_btnConfirm)
        m_btnConfirm->setGeometry(TwipsRectToPixels(l.btnConfirm));
    if (m_btnCancel)
        m_btnCancel->setGeometry(TwipsRectToPixels(l.btnCancel));
}
