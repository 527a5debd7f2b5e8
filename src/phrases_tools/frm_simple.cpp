/*
 * Runs the phrase manager: a click takes the form from the edit area, passes it to the save,
 * delete or listing functions, and then tells the base window what became of the loaded row. The
 * loaded id ties the handlers together. LoadRow sets it from a chosen row, change and delete act
 * on it, and an add, a successful change and a query drop it. Rows from a query, the catalogue or
 * a patch have one shape, the id as key and then text and category, which LoadRow relies on.
 */
#include "phrases_tools/frm_simple.h"

#include <QSqlQuery>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

using qvui::NewButton;

// Places in twips: the edit area on top, the buttons below it, the list frame below them (its
// height follows the window's, by the family's margin).
constexpr QRect kManagerFrame1(120, 450, 5080, 2460);
constexpr int kManagerButtonTop = 3000;
constexpr int kManagerButtonWidth = 900;
constexpr int kManagerButtonHeight = 330;
constexpr QRect kManagerFrameQuery(120, 3420, 5080, 3000);
constexpr QRect kManagerListView1(105, 240, 4870, 2590);

// "编号" (hidden, locked), "内容", "分类".
QList<ManagerColumn> PhraseColumns()
{
    // LoadRow reads 内容 as cell 2 and 分类 as cell 3, the numbers given here; a column that moves has
    // to move there too.
    return {{QStringLiteral("编号"), 0, 1}, {QStringLiteral("内容"), 3240, 2}, {QStringLiteral("分类"), 1300, 3}};
}

QString TrimmedOrEmpty(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// ReadPhraseRow's row from the catalogue's.
ManagerRow PhraseEntryRow(const CatalogueEntry& e, const QString& category, const QString&)
{
    // Built through PhraseManagerRow, so a change to the cells is made in one place for catalogue
    // rows and patched rows alike.
    return PhraseManagerRow({QString::number(e.id), e.name().trimmed(), category.trimmed()});
}

}  // namespace

ManagerRow ReadPhraseRow(const QSqlQuery& q)
{
    ManagerRow row;
    // Columns are taken by position: 0 the id, 1 the text, 2 the category name. A statement that
    // orders them otherwise fills the wrong cells.
    row.key = QString::number(q.value(0).toLongLong());
    row.cells = {TrimmedOrEmpty(q.value(1)), TrimmedOrEmpty(q.value(2))};
    return row;
}

std::shared_ptr<const CatalogueRowFormat> PhraseManagerFormat()
{
    // The callers hand LoadList this function, not its result, so the snapshot of the category
    // rows is taken when the format is asked for and not before.
    return std::make_shared<EntryRowFormat>(QueryRowKind::Simple, &PhraseEntryRow, false,
                                            TheCatalogue().Snapshot({CatalogueTable::SimpleType}),
                                            CatalogueTable::SimpleType);
}

ManagerRow PhraseManagerRow(const PhraseListRow& r)
{
    ManagerRow row;
    row.key = r.id;
    row.cells = {r.text, r.category};
    return row;
}

frmSimple::frmSimple(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmSimple"), PhraseColumns(), parent)
{
    m_fields = new PhraseFields(this, *services.config, kManagerFrame1,
                                [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    const auto button = [this](const char* name, const QString& caption, int index) {
        // Buttons step by 1045 twips and are 900 wide, leaving gaps of 145. Index 4 starts at 120
        // + 4 * 1045 = 4300 and ends at 5200, the right edge of the edit area (120 + 5080).
        return NewButton(this, name, caption, {120 + index * 1045, kManagerButtonTop, kManagerButtonWidth, kManagerButtonHeight});
    };
    m_btnSimpleAdd = button("btnSimpleAdd", QStringLiteral("新增"), 0);
    m_btnSimpleEdit = button("btnSimpleEdit", QStringLiteral("编辑"), 1);
    m_btnSimpleDel = button("btnSimpleDel", QStringLiteral("删除"), 2);
    m_btnSimpleQuery = button("btnSimpleQuery", QStringLiteral("查询"), 3);
    m_btnClear = button("btnClear", QStringLiteral("清空"), 4);
    frameQuery()->setGeometry(TwipsRectToPixels(kManagerFrameQuery));
    ListView1()->setGeometry(TwipsRectToPixels(kManagerListView1));

    SetRowButtons(m_btnSimpleEdit, m_btnSimpleDel);
    OnClick(m_btnSimpleAdd, [this] { AddClick(); });
    OnClick(m_btnSimpleEdit, [this] { EditClick(); });
    OnClick(m_btnSimpleDel, [this] { DelClick(); });
    OnClick(m_btnSimpleQuery, [this] { QueryClick(); }, qvdw::Handler::Other);
    OnClick(m_btnClear, [this] { ClearClick(); }, qvdw::Handler::Other);
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmSimple::LoadRow));
}

QWidget* frmSimple::MainTextBox()
{
    return m_fields->txtContent();
}

void frmSimple::LoadOwn()
{
    // Nothing is loaded yet, but 编辑 and 删除 are on: they ask for a row to be chosen, and on an
    // empty list they only move the focus to the phrase box.
    RowLoaded(0, PhraseDeleteAllowed(g_UserGrade));
    // The category box is filled before the list, because LoadRow picks a row's category in it by
    // name.
    m_fields->FillCategories();
    LoadList(PhraseListListing(services().config->Order()), PhraseManagerFormat);
}

void frmSimple::LoadRow(const ManagerRow& row)
{
    bool ok = false;
    // A key that is no number loads as id 0, the same state LoadOwn starts in: the fields are
    // filled but no phrase is loaded.
    const qint64 id = row.key.toLongLong(&ok);
    m_fields->txtContent()->setPlainText(row.cell(2));
    m_fields->SelectCategoryByName(row.cell(3));
    RowLoaded(ok ? id : 0, PhraseDeleteAllowed(g_UserGrade));
}

void frmSimple::ShowCheck(const PhraseCheck& check)
{
    Message(check.message);
    m_fields->Focus(check.focus);
}

void frmSimple::AddClick()
{
    // The loaded row is dropped before the save, so even a refused add leaves no row for 编辑 or 删除
    // to act on.
    NothingLoaded();
    const PhraseSave saved =
        SavePhrase(PhraseWriter::ManagerAdd, m_fields->Form(), 0, Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    FinishAdd();
}

void frmSimple::ClearForNext()
{
    // The category is left alone, so several phrases can be added to one category in a row.
    m_fields->ClearContent();
}

void frmSimple::EditClick()
{
    if (EmptyListFocus())
        return;
    // LoadedId() is 0 when no row was chosen. It is passed on as it is, so the refusal has to come
    // back in saved.check.
    const PhraseSave saved = SavePhrase(PhraseWriter::ManagerChange, m_fields->Form(), LoadedId(), Pinyin(),
                                        &m_patches, services().views);
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    FinishEdit();
    // Dropped only after a successful change: a refused one keeps its row loaded, and the user can
    // correct the form and click again.
    NothingLoaded();
}

void frmSimple::DelClick()
{
    // The grade and the loaded id are checked before the question: the delete refuses neither.
    const auto remove = [this](qint64 id) { DeletePhrase(id, g_UserGrade, &m_patches, services().views); };
    // The phrase box is emptied only when DeleteLoadedRow returns true; otherwise the text stays.
    // The grade is read inside the function, at the time of the check.
    if (DeleteLoadedRow({.selectMessage = qvphrase::SelectDeleteRecordText(),
                         .allowed = [] { return PhraseDeleteAllowed(g_UserGrade); },
                         .question = qvphrase::DeleteQuestionText(),
                         .remove = remove}))
        m_fields->ClearContent();
}

void frmSimple::QueryClick()
{
    LoadList(PhraseSearchListing(m_fields->txtContent()->toPlainText(), services().config->Order()),
             PhraseManagerFormat);
    // The new list need not hold the row loaded before, so a later change or delete must start
    // from a fresh choice.
    NothingLoaded();
}

void frmSimple::ClearClick()
{
    // The loaded id is kept: 编辑 after 清空 still aims at the row chosen before.
    m_fields->ClearContent();
}
