#pragma once
// What the windows of an item kind share around the form they write and the row they load: the
// verdict of a writer's checks (FormCheck), the item a form of a kind with a category describes
// (CategorisedItemOf), and the read of one row by its id for the Edit and View windows
// (ReadItemRow).
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <utility>

#include "data/database.h"
#include "data/sqlite_error_text.h"

// The verdict of a writer's checks: passed (`ok`), or the text to show and the box to put the
// focus in. `Field` is the kind's enum of its boxes, with `None` for no box.
template <typename Field>
struct FormCheck {
    bool ok = true;
    QString message;
    Field focus = Field::None;

    static FormCheck Refused(const QString& text, Field box = Field::None) { return {false, text, box}; }
};

// The item as its lists show it, from a form with a name, a description and a category: the id,
// and those three texts trimmed. The kind fills in its own fields after.
template <typename Item, typename Form>
Item CategorisedItemOf(const Form& form, qint64 id)
{
    Item item;
    item.id = id;
    item.name = form.name.trimmed();
    item.description = form.description.trimmed();
    item.categoryName = form.categoryName.trimmed();
    return item;
}

// The one row `sql` selects by the id it binds, handed to `read` (which takes the positioned
// query and returns the item). A row that is gone (another workstation deleted it) throws DbError
// kDbErrorNoRow with `goneMessage`; a statement or a step that fails throws its own DbError.
template <typename Read>
auto ReadItemRow(DbKind db, const QString& sql, qint64 id, const QString& goneMessage, Read&& read)
{
    DbSession session = db == DbKind::Shared ? OpenSharedDb() : OpenPersonalDb();
    QSqlQuery q = session.exec(sql, {id});
    if (!q.next()) {
        if (q.lastError().isValid())
            throw DbErrorOf(q.lastError(), sql);
        throw DbError(kDbErrorNoRow, goneMessage, sql);
    }
    return std::forward<Read>(read)(std::as_const(q));
}
