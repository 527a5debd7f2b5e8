#pragma once
// The quick phrases' one workflow, without widgets: the checks, the write and the patches of the
// four windows that write a phrase (the manager's "新增" and "编辑", frmSimpleNew and
// frmSimpleEdit), the manager's delete, the statements of its list and search, and reading one
// phrase for the edit window. The windows read their boxes into a PhraseForm, run these under
// their error boundary and apply what they return.
//
// What the writers share: the phrase is checked and stored trimmed (a phrase of blanks is an empty
// phrase), it must be unique in simple (letter case ignored; a change keeps its own text), a
// category must be chosen; name, pycode and typeid are written, username only by an insert.
// Every value is bound. What differs is a row of PhraseWriterRulesOf(): the empty-text message,
// whether the duplicate test comes before the category test, insert or update, which lists are
// patched.
//
// Every write is made before any view is touched. An update must change exactly the row of the
// working id (one deleted meanwhile throws DbError kDbErrorNoRow and nothing is patched). Lists
// are patched by the working id, never by a list's selected row, which a right click or the
// keyboard moves without loading.
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

#include "data/database.h"
#include "browse/catalogue_format.h"
#include "browse/manager_item_list.h"

class clsPYLib;
class ListViewPatch;
struct MainViewSet;

// The texts of the phrase windows.
namespace qvphrase {
inline QString EnterContentText() { return QStringLiteral("请输入内容!"); }
inline QString ContentEmptyText() { return QStringLiteral("内容不能为空!"); }
inline QString ChooseCategoryText() { return QStringLiteral("请选择分类!"); }
inline QString ContentExistsText() { return QStringLiteral("此内容已经存在!"); }
inline QString SelectEditRecordText() { return QStringLiteral("请选择要编辑的记录!"); }
inline QString SelectDeleteRecordText() { return QStringLiteral("请选择要删除的记录!"); }
inline QString DeleteQuestionText() { return QStringLiteral("您确认要删除此条记录吗?"); }
inline QString CategoryPromptText() { return QStringLiteral("请选择分类"); }
}  // namespace qvphrase

// The manager's own list as the workflow patches it: a row is the id, the phrase and the
// category's name.
struct PhraseListRow {
    QString id;
    QString text;
    QString category;
    bool operator==(const PhraseListRow&) const = default;
};
using PhraseManagerList = ManagerItemList<PhraseListRow>;

// The edit area's boxes as a window holds them.
struct PhraseForm {
    QString text;          // txtContent as typed
    int categoryIndex = 0; // cbType's index; 0: "请选择分类"
    QString categoryId;    // txtTypeId
    QString categoryName;  // the entry cbType shows
};

enum class PhraseWriter {
    ManagerAdd,
    ManagerChange,
    New,
    Edit
};

// Where a refused check puts the focus.
enum class PhraseFocus {
    None,
    Content,
    Category
};

struct PhraseCheck {
    bool ok = true;
    QString message;  // "" when every check passed
    PhraseFocus focus = PhraseFocus::None;
};

// What differs between the writers.
struct PhraseWriterRules {
    bool update = false;                   // changes the row of the working id (else inserts)
    QString emptyMessage;                  // a blank phrase
    bool duplicateBeforeCategory = false;  // the duplicate test runs before the category test
    bool managerList = false;              // patches the manager's own list
};
const PhraseWriterRules& PhraseWriterRulesOf(PhraseWriter writer);

struct PhraseSave {
    PhraseCheck check;
    qint64 id = 0;  // the row written
    bool written() const { return check.ok && id > 0; }
};

// Checks and writes the phrase as `writer` does, then patches:
// - an insert: a new row in the manager's list (ManagerAdd) and in lvSimple with its count row
//   rewritten, at the end for Sort "1", else first; the main query list and the bar's list are
//   not touched;
// - an update of `workingId` (0: none loaded, "请选择要编辑的记录!"): the manager's row of that id
//   (ManagerChange) and UpdatePhraseRow on lvSimple, the main lvQuery and the bar's list.
// `list` and `views` may be null. DbError from the database; nothing is patched then.
PhraseSave SavePhrase(PhraseWriter writer, const PhraseForm& form, qint64 workingId, const clsPYLib& pinyin,
                      PhraseManagerList* list, MainViewSet* views);

// Rewrites the phrase text (the trimmed `text`) of the row "S" & id in a list; nothing else of the
// row changes. Mode 0 (a main-window list) leaves its last row, the count row, out of the search;
// mode 1 (the bar's list) searches every row. False when the list does not show the phrase.
bool UpdatePhraseRow(ListViewPatch* list, const QString& id, int16_t mode, const QString& text);

// Whether a user of this grade may delete phrases (grade 0 may not).
bool PhraseDeleteAllowed(int userGrade);
// The manager's "删除" of row `id`: refused (false, nothing deleted) for grade 0; otherwise the
// delete, then its manager row and its rows in lvSimple, the main query list and the bar's list
// (count rows rewritten). `list` and `views` may be null. DbError from the database.
bool DeletePhrase(qint64 id, int userGrade, PhraseManagerList* list, MainViewSet* views);

// The manager's statements: the list (every phrase) and the search (the trimmed text as a literal
// part of the phrase; every phrase for an empty text), both ordered by serialnum. Their rows: id,
// name, TypeName.
using PhraseStatement = BoundStatement;
PhraseStatement PhraseListStatement(ListOrder order);
PhraseStatement PhraseSearchStatement(const QString& text, ListOrder order);
// The same two as the list fills them from the catalogue, with the statements' rows in order.
ManagerListing PhraseListListing(ListOrder order);
ManagerListing PhraseSearchListing(const QString& text, ListOrder order);

// One phrase as the edit window loads it: its text and its category's name (both trimmed; "" for
// Null, as for a category row that is gone). A phrase that is gone: DbError kDbErrorNoRow.
struct PhraseRecord {
    QString text;
    QString category;
};
PhraseRecord ReadPhraseRecord(qint64 id);
