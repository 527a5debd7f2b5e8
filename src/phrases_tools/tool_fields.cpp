/*
 * Builds the edit area of a tool window and moves data both ways between its boxes and the tool
 * logic. ShowTool puts a tool into the boxes, Form reads them back for a save, and ShowCheck
 * reports a refusal from that save. The category id is kept beside the combo box and follows its
 * selection through CategoryChosen. Which controls exist depends on the window kind, so the
 * methods shared by the kinds test the optional ones for null. The constructor leaves the category
 * box unfilled; FillCategories has to run before ShowTool can select a category by name.
 */
#include "phrases_tools/tool_fields.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "platform/desktop.h"
#include "ui/common/combo_database.h"
#include "ui/common/data_window.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"
#include "ui/common/file_pickers.h"

namespace {

// Places in twips inside Frame1.
constexpr QRect kLabelName(120, 240, 600, 255);
constexpr QRect kTxtName(720, 200, 4500, 300);
constexpr QRect kLabelPath(120, 620, 600, 255);
constexpr QRect kTxtPath(720, 580, 4500, 860);
constexpr QRect kLabelDesc(120, 1560, 600, 255);
constexpr QRect kTxtDesc(720, 1520, 4500, 860);
constexpr QRect kLabelType(120, 2540, 600, 255);
constexpr QRect kCbType(720, 2500, 2300, 315);
constexpr QRect kChkType(3140, 2500, 800, 315);
constexpr QRect kChkExtName(4000, 2500, 1100, 315);
constexpr QRect kFieldsBtnSelect(720, 2960, 1100, 330);
constexpr QRect kFieldsBtnOpenPath(1900, 2960, 1100, 330);

// The box gets the dialog's back colour explicitly, with its red, green and blue parts repacked
// into the colour value that setBackColor takes.
XPCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* box = new XPCheckBox(QString::fromLatin1(name), parent);
    box->setCaption(caption);
    const QColor back = qvskin::DialogBackColor();
    box->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
    box->setGeometry(TwipsRectToPixels(twips));
    return box;
}

}  // namespace

// The window is the QObject parent and so owns this object, while the widgets belong to the frame
// inside it. Controls that a kind lacks keep the null of their member initialisers.
ToolFields::ToolFields(DataWindow* window, ToolWindowKind kind, const QRect& frameTwips)
    : QObject(window), m_window(window), m_kind(kind)
{
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    window->SetCategoryRefill([this] { FillCategories(); });
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    const bool view = kind == ToolWindowKind::View;
    m_frame = Placed(new QFrame(window), "Frame1", frameTwips);

    NewLabel(m_frame, "Label1", QStringLiteral("名称："), kLabelName);
    m_txtName = Placed(new LimitedLineEdit(m_frame), "txtName", kTxtName);
    m_txtName->setTypingLimit(view ? kToolViewNameMaxLength : kToolNameMaxLength);
    NewLabel(m_frame, "Label2", QStringLiteral("路径："), kLabelPath);
    m_txtPath = Placed(new LimitedPlainTextEdit(m_frame), "txtPath", kTxtPath);
    m_txtPath->setTypingLimit(kToolPathMaxLength);
    m_txtPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NewLabel(m_frame, "Label3", QStringLiteral("说明："), kLabelDesc);
    m_txtDesc = Placed(new LimitedPlainTextEdit(m_frame), "txtDesc", kTxtDesc);
    m_txtDesc->setTypingLimit(kToolDescMaxLength);
    m_txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NewLabel(m_frame, "Label4", QStringLiteral("分类："), kLabelType);
    m_cbType = qvui::NewComboBox(m_frame, "cbType", kCbType);

    // A View window blocks changes by read-only text boxes and a disabled combo box. Code can
    // still set them, so ShowTool works there too.
    if (view) {
        m_txtName->setReadOnly(true);
        m_txtPath->setReadOnly(true);
        m_txtDesc->setReadOnly(true);
        m_cbType->setEnabled(false);
    } else {
        m_chkType = NewCheck(m_frame, "chkType", QStringLiteral("文件"), kChkType);
        m_chkExtName = NewCheck(m_frame, "chkExtName", QStringLiteral("扩展名"), kChkExtName);
        m_btnSelect = NewButton(m_frame, "btnSelect", QStringLiteral("选择..."), kFieldsBtnSelect);
        connect(m_chkExtName, &XPCheckBox::Click, this, Guarded([this] { m_window->RunGuarded([this] { ExtNameClick(); }, qvdw::Handler::Other); }));
        connect(m_btnSelect, &XPCmdButton::Click, this, Guarded([this] { m_window->RunGuarded([this] { SelectClick(); }, qvdw::Handler::Other); }));
    }
    if (kind == ToolWindowKind::Manager) {
        m_btnOpenPath = NewButton(m_frame, "btnOpenPath", QStringLiteral("打开路径"), kFieldsBtnOpenPath);
        connect(m_btnOpenPath, &XPCmdButton::Click, this, Guarded([this] { m_window->RunGuarded([this] { OpenPathClick(); }, qvdw::Handler::Other); }));
    }
    // Selecting an entry, by the user or by code, sets txtTypeId.
    connect(m_cbType, &QComboBox::currentIndexChanged, this,
            Guarded([this] { m_window->RunGuarded([this] { CategoryChosen(); }, qvdw::Handler::Other); }));
}

void ToolFields::FillCategories()
{
    FillComboPersonal(kToolCategoryPrompt, QStringLiteral("name"), QStringLiteral("toolstype"), m_cbType,
                      m_window->services().config->Order());
}

// The tick is set from the settings object; in a View window there is no box and nothing happens.
void ToolFields::StartExtName()
{
    if (m_chkExtName)
        m_chkExtName->setValue(m_window->services().config->ToolsTitleExtensionBox());
}

void ToolFields::CategoryChosen()
{
    // Emptied before the lookup, so that a lookup that throws can't leave the previous category's
    // id beside the newly selected entry.
    m_txtTypeId.clear();
    m_txtTypeId = LookupComboIdPersonal(QStringLiteral("name"), QStringLiteral("toolstype"), m_cbType);
}

void ToolFields::ShowTool(const ToolItem& item)
{
    m_txtName->setText(item.name);
    m_txtPath->setPlainText(item.path);
    m_txtDesc->setPlainText(item.description);
    if (m_chkType)
        m_chkType->setValue(item.type);
    // Selecting another entry emits currentIndexChanged, which runs CategoryChosen and so brings
    // the id in line with the name shown. Without a change of index Qt sends no signal and the id
    // stays as it is.
    SelectComboItemByText(m_cbType, item.categoryName);
}

ToolForm ToolFields::Form() const
{
    ToolForm f;
    f.name = m_txtName->text();
    f.path = m_txtPath->toPlainText();
    f.description = m_txtDesc->toPlainText();
    // Without the check box, as in a View window, the form reads as a program (false).
    f.isFile = m_chkType && m_chkType->Value() == 1;
    f.categoryIndex = m_cbType->currentIndex();
    // Takes the remembered id together with the combo box, so that a shown category whose id is
    // still missing can be looked up here. This makes Form a possible database access, which may
    // throw.
    f.categoryId =
        ShownCategoryId(DbKind::Personal, m_txtTypeId, QStringLiteral("name"), QStringLiteral("toolstype"), m_cbType);
    f.categoryName = m_cbType->currentText();
    return f;
}

void ToolFields::Focus(ToolField field)
{
    switch (field) {
    case ToolField::Name: m_txtName->setFocus(); break;
    case ToolField::Path: m_txtPath->setFocus(); break;
    case ToolField::Category: m_cbType->setFocus(); break;
    // Refusals that name no box, such as a name already taken, leave the focus where it is.
    case ToolField::None: break;
    }
}

void ToolFields::ShowCheck(const ToolCheck& check)
{
    // The focus moves after the message call has returned, so the named box is the last to ask for
    // it.
    m_window->Message(check.message);
    Focus(check.focus);
}

void ToolFields::ClearTexts()
{
    m_txtName->clear();
    m_txtPath->clear();
    m_txtDesc->clear();
    m_txtName->setFocus();
}

void ToolFields::SelectClick()
{
    qvui::FilePicker* picker = m_window->services().filePicker;
    // Without a file picker the choice is an empty path, which ToolFileFromPath reports as not
    // chosen, the same as a cancel. The boxes then keep their contents.
    const QString chosen = picker ? picker->ChooseFileSelecting(m_window, kToolChooserTitle, ToolChooserFilter(),
                                                                 ToolChooserSelectedFilter())
                                  : QString();
    const ToolFileChoice choice = ToolFileFromPath(chosen, m_chkExtName && m_chkExtName->Value() == 1);
    if (!choice.chosen) {
        m_txtName->setFocus();
        return;
    }
    m_txtName->setText(choice.name);
    m_txtPath->setPlainText(choice.path);
    // Ticked for a plain file, cleared for a program; for example a chosen "notes.txt" without
    // execute permission gives 1. The user can still change it before saving.
    if (m_chkType)
        m_chkType->setValue(choice.isFile ? 1 : 0);
}

void ToolFields::ExtNameClick()
{
    // The handler is connected to this box's own click, so the box exists whenever it runs that
    // way; a direct call needs a window kind other than View.
    const QString value = m_chkExtName->Value() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const Services& services = m_window->services();
    services.config->Save(services.settings, SettingKey::ToolsTitleExtName, value);
}

void ToolFields::OpenPathClick()
{
    const Services& s = m_window->services();
    // Both services are dereferenced below, so without either of them the click does nothing.
    if (!s.desktop || !s.messages)
        return;
    OpenToolFolder(*s.desktop, *s.messages, m_txtPath->toPlainText());
}
