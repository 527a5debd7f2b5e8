/*
 * Checks, stores, deletes and reads phrases, and keeps the lists that show them in step.
 * SavePhrase takes the writer's rules, runs Check, lets Write insert or update one row of simple,
 * and only then patches the lists it was given. A refusal comes back as a result with id 0, while
 * a database failure leaves as a DbError before any patch. The lists are reached by a key built
 * from the phrase's id, so the key format here must match the one the lists were filled with.
 */
#include "phrases_tools/phrase_logic.h"

#include <QSqlRecord>

#include "app/globals.h"
#include "data/database.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"

namespace {

const QString kPhraseKind = QStringLiteral("S");

QString PhraseKey(const QString& id)
{
    // Id "12" becomes "S12"; the same prefix is used for adding, finding and removing rows.
    return kPhraseKind + id;
}

PhraseCheck Refused(const QString& message, PhraseFocus focus = PhraseFocus::None)
{
    return {false, message, focus};
}

// The checks in the writer's order; the duplicate test reads the database.
PhraseCheck Check(const PhraseWriterRules& rules, const PhraseForm& form, qint64 workingId)
{
    const QString text = form.text.trimmed();
    // Tested before the text, so an edit with nothing loaded asks for a record even if the box is
    // empty too.
    if (rules.update && workingId <= 0)
        return Refused(qvphrase::SelectEditRecordText());
    if (text.isEmpty())
        return Refused(rules.emptyMessage, PhraseFocus::Content);
    const auto categoryMissing = [&form] { return form.categoryIndex <= 0; };
    const auto taken = [&] {
        // A change leaves its own row out of the count. Saving phrase 7 with its text unchanged
        // counts 0, but counts 1 if row 9 already holds that text.
        return rules.update
                   ? CountShared(QStringLiteral("select count(0) from simple where name=? and id<>?"), {text, workingId}) > 0
                   : CountShared(QStringLiteral("select count(0) from simple where name=?"), {text}) > 0;
    };
    // The order decides which message appears when both tests fail: a known phrase without a
    // category is reported as existing by the New and Edit windows, and as lacking a category by
    // the manager.
    if (rules.duplicateBeforeCategory) {
        if (taken())
            return Refused(qvphrase::ContentExistsText());
        if (categoryMissing())
            return Refused(qvphrase::ChooseCategoryText(), PhraseFocus::Category);
    } else {
        if (categoryMissing())
            return Refused(qvphrase::ChooseCategoryText(), PhraseFocus::Category);
        if (taken())
            return Refused(qvphrase::ContentExistsText());
    }
    return {};
}

QVariant CategoryValue(const PhraseForm& form)
{
    const QString id = form.categoryId.trimmed();
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    // "12" is bound as the number 12; a text that is no whole number, the empty one included, is
    // bound as it stands.
    return ok ? QVariant(n) : QVariant(id);
}

qint64 Write(const PhraseWriterRules& rules, const PhraseForm& form, qint64 workingId, const clsPYLib& pinyin)
{
    // Trimmed just as in Check, so the text stored is the text that was tested. The pycode is
    // built from it on updates too and so follows a changed phrase.
    const QString text = form.text.trimmed();
    DbValues values{{QStringLiteral("name"), text},
                    {QStringLiteral("pycode"), pinyin.getPYEx(text)},
                    {QStringLiteral("typeid"), CategoryValue(form)}};
    DbSession session = OpenSharedDb();
    if (!rules.update) {
        values.append({QStringLiteral("username"), g_UserName});
        return session.insertRow(QStringLiteral("simple"), values);
    }
    // Any count but one means the working id no longer names a row, and throwing keeps SavePhrase
    // from patching lists for a write that did not happen.
    if (session.updateRow(QStringLiteral("simple"), workingId, values) != 1)
        throw DbError(kDbErrorNoRow, QStringLiteral("该记录已不存在（可能已被删除）"));
    return workingId;
}

}  // namespace

const PhraseWriterRules& PhraseWriterRulesOf(PhraseWriter writer)
{
    // The values stand in field order: update, empty message, duplicate test first, manager list.
    // Being static, the rows outlive the call and may be returned by reference.
    static const PhraseWriterRules managerAdd{false, qvphrase::EnterContentText(), false, true};
    static const PhraseWriterRules managerChange{true, qvphrase::EnterContentText(), false, true};
    static const PhraseWriterRules newWindow{false, qvphrase::ContentEmptyText(), true, false};
    static const PhraseWriterRules editWindow{true, qvphrase::EnterContentText(), true, false};
    switch (writer) {
    case PhraseWriter::ManagerAdd: return managerAdd;
    case PhraseWriter::ManagerChange: return managerChange;
    case PhraseWriter::New: return newWindow;
    case PhraseWriter::Edit: break;
    }
    return editWindow;
}

PhraseSave SavePhrase(PhraseWriter writer, const PhraseForm& form, qint64 workingId, const clsPYLib& pinyin,
                      PhraseManagerList* list, MainViewSet* views)
{
    const PhraseWriterRules& rules = PhraseWriterRulesOf(writer);
    PhraseSave result;
    result.check = Check(rules, form, workingId);
    // The id is still 0 here, so written() is false for a refusal.
    if (!result.check.ok)
        return result;
    result.id = Write(rules, form, workingId, pinyin);

    const QString id = QString::number(result.id);
    const QString text = form.text.trimmed();
    // The row takes the category name from the form, so the list needs no second read; an update
    // replaces the row of this id and an insert adds one.
    if (list && rules.managerList)
        list->SavedRow(PhraseListRow{id, text, form.categoryName}, rules.update);
    if (!views)
        return result;
    // A main window row carries only the phrase text, so a changed category needs no patch here.
    if (rules.update) {
        UpdatePhraseRow(views->lvSimple, id, 0, text);
        UpdatePhraseRow(views->lvQuery, id, 0, text);
        UpdatePhraseRow(views->barList, id, 1, text);
    } else {
        ListRowData row;
        row.key = PhraseKey(id);
        row.icon = kIconText;
        row.title = text;
        AddListRow(views->lvSimple, row, views->NewRowsAtEnd());
    }
    return result;
}

bool UpdatePhraseRow(ListViewPatch* list, const QString& id, int16_t mode, const QString& text)
{
    if (!list || list->rowCount() == 0)
        return false;
    const int index = FindListItemIndex(PhraseKey(id), list, mode);
    // Index 0 is taken as not found.
    if (index == 0)
        return false;
    // The row is copied, given its new title and written back whole, which keeps its key and icon.
    ListRowData row = list->row(index);
    row.title = text.trimmed();
    list->setRow(index, row);
    return true;
}

bool PhraseDeleteAllowed(int userGrade)
{
    return userGrade != 0;
}

bool DeletePhrase(qint64 id, int userGrade, PhraseManagerList* list, MainViewSet* views)
{
    // The grade is tested here as well as offered by PhraseDeleteAllowed, so a caller that skips
    // the question still cannot delete with grade 0.
    if (!PhraseDeleteAllowed(userGrade) || id <= 0)
        return false;
    // Deleted before the lists are touched: if this throws, they go on showing a phrase that is
    // still stored.
    ExecuteSharedSql(QStringLiteral("delete from simple where id=?"), {id});
    const QString key = QString::number(id);
    if (list)
        list->RemoveRow(key);
    if (views)
        RemoveItemFromMainViews(*views, kPhraseKind, key, BrowseList::Simple);
    return true;
}

PhraseStatement PhraseListStatement(ListOrder order)
{
    return {AppendOrderBy(QStringLiteral("select id,name,TypeName from v_simple"), QStringLiteral("serialnum"), order),
            {}};
}

PhraseStatement PhraseSearchStatement(const QString& text, ListOrder order)
{
    // The search text travels as the one bound value of the LikeContains condition, so a quote in
    // it cannot end the statement.
    return {AppendOrderBy(QStringLiteral("select id,name,TypeName from v_simple where ") +
                              LikeContains(QStringLiteral("name")),
                          QStringLiteral("serialnum"), order),
            {EscapeLikeText(text.trimmed())}};
}

PhraseRecord ReadPhraseRecord(qint64 id)
{
    const QList<QSqlRecord> rows =
        QueryRowsShared(QStringLiteral("select name,TypeName from v_simple where id=?"), {id});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该记录已不存在（可能已被删除）"));
    const QSqlRecord& r = rows.first();
    // Columns are read by position, 0 for name and 1 for TypeName, so a change to the select list
    // must be made here too.
    return {r.value(0).isNull() ? QString() : r.value(0).toString().trimmed(),
            r.value(1).isNull() ? QString() : r.value(1).toString().trimmed()};
}

ManagerListing PhraseListListing(ListOrder order)
{
    // False and the empty text ask for the plain list; the search below passes true and its text
    // to the same function.
    return NameListing(QueryRowKind::Simple, false, QString(), order);
}

ManagerListing PhraseSearchListing(const QString& text, ListOrder order)
{
    return NameListing(QueryRowKind::Simple, true, text, order);
}
