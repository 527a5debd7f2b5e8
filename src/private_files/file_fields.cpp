/*
 * Builds the edit area that the Manager, New, Edit and View windows share, and keeps what its
 * boxes cannot show: the chosen path, the category id and the mark left by clearing. Choosing a
 * document fills the name, path and extension together; choosing a category looks up its id.
 * Form() then gathers boxes and hidden values into one FileForm for the save, and ShowCheck brings
 * a refusal back to the box concerned. Changes made by code must run the category handling
 * themselves, because the combo's signal reports the user's choices alone.
 */
#include "private_files/file_fields.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlRecord>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "data/pylib.h"
#include "ui/common/combo_database.h"
#include "ui/common/data_window.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"
#include "ui/common/file_pickers.h"

namespace {

using qvui::NewButton;
using qvui::NewLabel;
using qvui::Placed;

// Places in twips: the frame in the window, the others inside the frame. The extension label
// (36 points) runs from just after "文件类型：" to just before "扩展名", so that a four-letter
// extension shows whole beside the check box instead of under it.
struct FieldPlaces {
    // The tables below fill these by position, so a rectangle added or moved here must be added or
    // moved in both. With 1440 twips to the inch, a height of 330 is 22 pixels at 96 dpi.
    QRect frame, label3, txtName, btnSelect, btnClear, label1, lblExtName, chkExtName, label2, txtDesc, lblGoods,
        cbType;
};
constexpr FieldPlaces kManagerPlaces{{120, 450, 5050, 3440}, {120, 190, 600, 270},   {120, 495, 3200, 330},
                                     {3420, 495, 750, 330},  {4305, 495, 600, 330},  {120, 880, 1000, 270},
                                     {1200, 840, 2190, 900}, {3420, 945, 855, 225},  {120, 1560, 645, 270},
                                     {120, 1845, 4800, 720}, {120, 2655, 1200, 330}, {120, 2955, 4800, 330}};
// From the description label down, everything sits 105 twips lower than in the manager's table
// (1560 becomes 1665, 2955 becomes 3060), and the frame is 100 higher to hold it. In both, the
// extension label ends at 1200 + 2190 = 3390, just short of the check box at 3420.
constexpr FieldPlaces kDialogPlaces{{120, 450, 5050, 3540}, {120, 190, 600, 270},   {120, 495, 3200, 330},
                                    {3420, 495, 750, 330},  {4305, 495, 600, 330},  {120, 880, 1000, 270},
                                    {1200, 900, 2190, 885}, {3420, 945, 855, 225},  {120, 1665, 645, 270},
                                    {120, 1950, 4785, 720}, {120, 2760, 1200, 330}, {120, 3060, 4785, 330}};
// A View window has no select and clear buttons, so the name box takes their room: 120 + 4785 =
// 4905, the right edge of btnClear (4305 + 600).
constexpr QRect kViewTxtName(120, 495, 4785, 330);
// In the window's coordinates, not the frame's: the dialog frame ends at 450 + 3540 = 3990, and
// the buttons start 110 below it.
constexpr QRect kBtnConfirm(3510, 4100, 750, 330);
constexpr QRect kBtnCancel(4410, 4100, 750, 330);

}  // namespace

// The window is also the QObject parent, so it deletes this object and m_window stays valid for
// the handlers connected here.
FileFields::FileFields(DataWindow* window, FileWindowKind kind) : QObject(window), m_window(window), m_kind(kind)
{
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    window->SetCategoryRefill([this] { FillCategories(); });
    setObjectName(QStringLiteral("fileFields"));
    const bool view = kind == FileWindowKind::View;
    // New, Edit and View share the dialog places.
    const FieldPlaces& at = kind == FileWindowKind::Manager ? kManagerPlaces : kDialogPlaces;
    m_frame = Placed(new QFrame(window), "Frame1", at.frame);
    m_frame->setFrameShape(QFrame::StyledPanel);

    NewLabel(m_frame, "Label3", kind == FileWindowKind::Edit ? QStringLiteral("文件名") : QStringLiteral("名称："),
             at.label3);
    m_txtName = Placed(new LimitedLineEdit(m_frame), "txtName", view ? kViewTxtName : at.txtName);
    m_txtName->setTypingLimit(kFileNameMaxLength);
    NewLabel(m_frame, "Label1", QStringLiteral("文件类型："), at.label1);
    m_lblExtName = NewLabel(m_frame, "lblExtName", kFileNoExtension, at.lblExtName);
    m_lblExtName->setFont(QFont(QStringLiteral("Tahoma"), 36));
    // At this size a "j" reaches left of where its text starts: a little room keeps its tail.
    m_lblExtName->setIndent(3);
    NewLabel(m_frame, "Label2", QStringLiteral("说明："), at.label2);
    m_txtDesc = Placed(new LimitedPlainTextEdit(m_frame), "txtDesc", at.txtDesc);
    m_txtDesc->setTypingLimit(kFileDescMaxLength);
    m_txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NewLabel(m_frame, "lblGoods", QStringLiteral("分类："), at.lblGoods);
    m_cbType = qvui::NewComboBox(m_frame, "cbType", at.cbType);
    // Only the user's choices come through the signal; code runs the handling itself.
    connect(m_cbType, &QComboBox::activated, this,
            Guarded([this] { m_window->RunGuarded([this] { CategoryChosen(); }, qvdw::Handler::Other); }));

    // The text boxes stay selectable for copying; a combo box has no read-only state, so it is
    // disabled. The return leaves the buttons and the check box uncreated, which is why later code
    // tests m_chkExtName before using it.
    if (view) {
        m_txtName->setReadOnly(true);
        m_txtDesc->setReadOnly(true);
        m_cbType->setEnabled(false);
        return;
    }
    m_btnSelect = NewButton(m_frame, "btnSelect", QStringLiteral("选择..."), at.btnSelect);
    m_btnClear = NewButton(m_frame, "btnClear", QStringLiteral("清除"), at.btnClear);
    m_chkExtName = new XPCheckBox(QStringLiteral("chkExtName"), m_frame);
    m_chkExtName->setCaption(QStringLiteral("扩展名"));
    const QColor back = qvskin::DialogBackColor();
    m_chkExtName->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
    m_chkExtName->setGeometry(TwipsRectToPixels(at.chkExtName));
    m_window->OnClick(m_btnSelect, [this] { SelectClick(); }, qvdw::Handler::Other);
    m_window->OnClick(m_btnClear, [this] { ClearClick(); }, qvdw::Handler::Other);
    connect(m_chkExtName, &XPCheckBox::Click, this,
            Guarded([this] { m_window->RunGuarded([this] { ExtNameClick(); }, qvdw::Handler::Other); }));
    // The manager gets no confirm and cancel buttons from here. For the other kinds they are
    // children of the window, and their clicks are not connected here.
    if (kind != FileWindowKind::Manager) {
        m_btnConfirm = NewButton(window, "btnConfirm", QStringLiteral("确定"), kBtnConfirm);
        m_btnCancel = NewButton(window, "btnCancel", QStringLiteral("取消"), kBtnCancel);
    }
}

void FileFields::FillCategories()
{
    {
        const QSignalBlocker quiet(m_cbType);
        FillComboShared(kFileCategoryPrompt, QStringLiteral("name"), QStringLiteral("filetype"), m_cbType,
                        m_window->services().config->Order());
    }
    // The id belonged to a choice in the old list and must not outlive it.
    m_txtTypeId = QString("");
}

// Runs under the guard of the combo's signal for a user's choice, and directly from
// SelectCategoryByName, where errors are left to the caller.
void FileFields::CategoryChosen()
{
    m_txtTypeId = LookupComboIdShared(QStringLiteral("name"), QStringLiteral("filetype"), m_cbType);
}

// A name missing from the list, or differing in case, leaves both the current choice and its id as
// they were.
void FileFields::SelectCategoryByName(const QString& name)
{
    if (m_cbType->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    {
        const QSignalBlocker quiet(m_cbType);
        SelectComboItemByText(m_cbType, name);
    }
    // Selecting by code does not emit `activated`, so without this call the id would still be that
    // of the previous category.
    CategoryChosen();
}

// Goes through the name because the list is searched by text. When the row no longer exists, the
// choice stays unchanged.
void FileFields::SelectCategoryById(qint64 id)
{
    const QList<QSqlRecord> rows = QueryRowsShared(QStringLiteral("select name from filetype where id=?"), {id});
    if (!rows.isEmpty())
        SelectCategoryByName(rows.first().value(0).toString().trimmed());
}

void FileFields::StartExtName()
{
    if (m_chkExtName)
        m_chkExtName->setValue(m_window->services().config->FileTitleWithExtension() ? 1 : 0);
}

// The label is also the store: Form() reads the extension back from its text.
void FileFields::SetExtensionLabel(const QString& text)
{
    m_lblExtName->setText(text);
}

FileForm FileFields::Form() const
{
    FileForm f;
    f.name = m_txtName->text();
    f.path = m_txtPath;
    f.extensionLabel = m_lblExtName->text();
    f.description = m_txtDesc->toPlainText();
    f.categoryIndex = m_cbType->currentIndex();
    f.categoryId =
        ShownCategoryId(DbKind::Shared, m_txtTypeId, QStringLiteral("name"), QStringLiteral("filetype"), m_cbType);
    f.categoryName = m_cbType->currentText();
    // Lets a form whose document was cleared be told from one where none was chosen, since both
    // have an empty path.
    f.needsNewDocument = m_txtFlag == QLatin1String("1");
    return f;
}

void FileFields::ShowCheck(const FileCheck& check)
{
    m_window->Message(check.message);
    switch (check.focus) {
    case FileField::Name: m_txtName->setFocus(); break;
    case FileField::Category: m_cbType->setFocus(); break;
    case FileField::None: break;
    }
}

// The category and its id are kept, so the next file goes into the same category unless the user
// picks another.
void FileFields::ClearForNext()
{
    m_txtName->clear();
    m_txtPath.clear();
    m_txtDesc->clear();
    m_lblExtName->setText(kFileNoExtension);
    m_txtName->setFocus();
}

void FileFields::SelectClick()
{
    qvui::FilePicker* picker = m_window->services().filePicker;
    const QStringList filters = FileChooserFilters();
    const QString path =
        picker ? picker->ChooseFileSelecting(m_window, kFileChooserTitle, filters.join(QStringLiteral(";;")),
                                             filters.first())
               : QString();
    // The check box counts at the moment of choosing; ticking it later does not rewrite a title
    // already in the name box.
    const FileChoice choice =
        ChooseDocument(path, m_chkExtName && m_chkExtName->Value() == 1, g_MaxFileMB);
    if (!choice.chosen) {
        m_txtName->setFocus();
        return;
    }
    // Returns before any field is touched, so a document chosen earlier stays in place after a
    // refused one.
    if (choice.size != FileSize::Ok) {
        m_window->Message(FileSizeMessage(choice.size, g_MaxFileMB));
        return;
    }
    // Whole, whatever their length: a cut path would name another file.
    m_txtName->setText(choice.title.title);
    m_txtPath = choice.path;
    m_lblExtName->setText(choice.title.label());
    if (m_kind == FileWindowKind::New)
        m_txtDesc->setFocus();
}

// Unlike ClearForNext, this keeps the description, as the row stays the same and just its document
// is dropped.
void FileFields::ClearClick()
{
    m_txtName->clear();
    m_txtPath.clear();
    m_lblExtName->setText(kFileNoExtension);
    m_txtFlag = QStringLiteral("1");
    m_txtName->setFocus();
}

// Stores the preference as text, through the configuration object.
void FileFields::ExtNameClick()
{
    const QString value = m_chkExtName->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const Services& services = m_window->services();
    services.config->Save(services.settings, SettingKey::FileTitleExtName, value);
}
