/*
 * Runs the manager window of the stored documents, joining its list to the edit area and the save
 * logic. Choosing a row copies its cells into the boxes and keeps its id and the name of its copy;
 * the edit and delete buttons then act on that id, not on what the boxes say. Both save buttons go
 * through RunSave, which shows refusals itself, so its callers go on only after a row was written.
 * Column positions tie FileManagerColumns, FileManagerRow and LoadRow together and must change
 * together.
 */
#include "private_files/frm_file.h"

#include <QComboBox>
#include <QLabel>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

constexpr int kButtonsTop = 4010;
constexpr QRect kFrameQuery(120, 4430, 5050, 3000);  // its height follows the window's at Load
constexpr QRect kListView1(120, 300, 4785, 2590);

ManagerRow ReadFileManagerRow(const QSqlQuery& q)
{
    return FileManagerRow(ReadFileItem(q));
}

}  // namespace

QList<ManagerColumn> FileManagerColumns()
{
    // The columns of width 0 are not seen but are needed: LoadRow takes the description from
    // column 3 and the extension from column 5 instead of reading the database again.
    return {{QString(), 300, 0},           {QStringLiteral("编号"), 0, 1}, {QStringLiteral("名称"), 3000, 2},
            {QStringLiteral("描述"), 0, 3}, {QStringLiteral("分类"), 1150, 4}, {QStringLiteral("类型"), 0, 5}};
}

ManagerRow FileManagerRow(const FileItem& item)
{
    ManagerRow row;
    row.key = QString::number(item.id);
    // The cells begin at column 2, after the picture and the id, so the name, first in this list,
    // is cell(2) in LoadRow.
    row.cells = {item.name, item.description, item.categoryName, item.extension};
    row.icon = kFileListIcon;
    return row;
}

frmFile::frmFile(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmFile"), FileManagerColumns(), parent)
{
    using qvui::NewButton;
    m_fields = new FileFields(this, FileWindowKind::Manager);
    m_btnFileNew = NewButton(this, "btnFileNew", QStringLiteral("新增"), {120, kButtonsTop, 750, 330});
    m_btnFileEdit = NewButton(this, "btnFileEdit", QStringLiteral("编辑"), {980, kButtonsTop, 750, 330});
    m_btnFileDel = NewButton(this, "btnFileDel", QStringLiteral("删除"), {1835, kButtonsTop, 750, 330});
    m_btnExportFle = NewButton(this, "btnExportFle", QStringLiteral("导出所有文件"), {2690, kButtonsTop, 1305, 330});
    m_btnFileQuery = NewButton(this, "btnFileQuery", QStringLiteral("查询"), {4400, kButtonsTop, 750, 330});
    SetRowButtons(m_btnFileEdit, m_btnFileDel);
    OnClick(m_btnFileNew, [this] { AddClick(); });
    OnClick(m_btnFileEdit, [this] { EditClick(); });
    OnClick(m_btnFileDel, [this] { DelClick(); });
    OnClick(m_btnExportFle, [this] { ExportClick(); });
    OnClick(m_btnFileQuery, [this] { QueryClick(); }, qvdw::Handler::Other);

    frameQuery()->setGeometry(TwipsRectToPixels(kFrameQuery));
    ListView1()->setGeometry(TwipsRectToPixels(kListView1));
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmFile::LoadRow));
}

frmFile::~frmFile() = default;

QWidget* frmFile::MainTextBox()
{
    return m_fields->txtName();
}

void frmFile::LoadOwn()
{
    SetListPictures({QStringLiteral("imgProgram"), QStringLiteral("imgFile")});
    // The categories have to be in the box before a row is loaded, because LoadRow picks one by
    // its name.
    m_fields->FillCategories();
    Fill(DbKind::Shared, FileListStatement(services().config->Order()), ReadFileManagerRow);
    m_fields->StartExtName();
    // With id 0 an edit is refused with the request to select a record until a row is chosen.
    SetLoadedId(0);
}

void frmFile::LoadRow(const ManagerRow& row)
{
    m_fields->txtName()->setText(row.cell(2));
    m_fields->txtDesc()->setPlainText(row.cell(3));
    m_fields->SetExtensionLabel(row.cell(5));
    m_fields->SelectCategoryByName(row.cell(4));
    // Taken from the row and not from the boxes, because the user may retype the name before
    // saving and SaveFile needs the old one to find the copy.
    m_loadedCopy = {row.cell(2).trimmed(), row.cell(5).trimmed()};
    RowLoaded(row.key.toLongLong());
    // A document chosen for the record loaded before is not stored into this one.
    m_fields->ForgetChosenFile();
}

bool frmFile::RunSave(FileWriter writer)
{
    const FileForm form = m_fields->Form();
    FileSave saved;
    auto save = [&] {
        saved = SaveFile(writer, form, LoadedId(), m_loadedCopy, Pinyin(), &m_patches, services().views);
    };
    // Storing a chosen file means reading and writing a whole document, so that save runs as busy
    // work; a change of texts alone does not. After false, saved was not filled in and must not be
    // looked at.
    if (!(form.path.isEmpty() ? RunGuarded(save) : RunBusy(save)))
        return false;
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return false;
    }
    // The checks passed but no row was written: the chosen file was empty, too big or unreadable,
    // and saved.read says which.
    if (!saved.written()) {
        Message(FileReadMessage(writer, saved.read, g_MaxFileMB));
        return false;
    }
    return true;
}

void frmFile::AddClick()
{
    // Runs before the save, so it has taken effect even when the add is refused.
    NothingLoaded();
    if (RunSave(FileWriter::ManagerAdd))
        FinishAdd();
}

void frmFile::ClearForNext()
{
    m_fields->ClearForNext();
}

void frmFile::EditClick()
{
    if (EmptyListFocus())
        return;
    if (!RunSave(FileWriter::ManagerEdit))
        return;
    FinishEdit();
    // Comes after the save, which still needs LoadedId to know its row.
    NothingLoaded();
    // Without this an add right after the edit would store the same file again; now it is refused
    // until a file is chosen.
    m_fields->ForgetChosenFile();
}

void frmFile::DelClick()
{
    const auto remove = [this](qint64 id) { DeleteItem(FileWrites(), id, &m_patches, services().views); };
    if (DeleteLoadedRow({.selectMessage = kFileSelectDeleteMessage, .question = kFileDeleteQuestion, .remove = remove}))
        m_fields->ClearForNext();
}

void frmFile::QueryClick()
{
    // The name box doubles as the search box; left empty, it lists every document.
    Fill(DbKind::Shared, FileQueryStatement(m_fields->txtName()->text(), services().config->Order()),
         ReadFileManagerRow);
    NothingLoaded();
}

void frmFile::ExportClick()
{
    // This counts the rows shown, so a search without hits stops here too. With at least one row,
    // the export covers the whole table, not just the rows found.
    if (RowCount() == 0) {
        Message(kFileNothingToExportMessage);
        return;
    }
    FileExport result;
    if (!RunBusy([&result] { result = ExportStoredFiles(); }))
        return;
    Message(FileExportMessage(result));
}
