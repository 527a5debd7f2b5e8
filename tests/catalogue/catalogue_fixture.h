#pragma once
// The catalogue's tests: a temporary program folder with both database files, every list kind
// shown, and the program's catalogue forgotten before and after.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "app/globals.h"
#include "app/messages.h"
#include "app/typed_settings.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "data/db_schema.h"
#include "qstring_print.h"
#include "test_support.h"
#include "browse/query_list.h"
#include "db_settings.h"
#include "other_connection.h"
#include "ui/common/services.h"

namespace qvtest {

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag,
                             SettingKey::QueryShowToolsFlag, SettingKey::QueryShowPersonalFlag})
            config.SetText(k, "1");
        SetMessageHandlers({[this](const QString& text, const QString&) { messages << text; }, {}});
        TheCatalogue().Reset();
    }
    void TearDown() override { TheCatalogue().Reset(); }

    Settings config;  // every kind shown in the all-kinds list
    QStringList messages;
};

// Takes the log of changed rows (its table and triggers) out of the shared file at `path`, as a file
// an older program made lacks it; fails the test when it cannot.
inline void DropChangeLog(const QString& path)
{
    OtherConnection other(path);
    ASSERT_TRUE(other.ok());
    for (const ChangeLogObject& o : ChangeLogObjects())
        if (o.type == QLatin1String("trigger")) {
            ASSERT_EQ(other.run("drop trigger " + o.name), "");
        }
    ASSERT_EQ(other.run(QStringLiteral("drop table ") + kChangeLogTable), "");
}

// Key, icon, title, description, flag, url and title colour of a row, on one line.
inline QString Line(const ListRowData& r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(r.key)
        .arg(r.icon)
        .arg(r.title, r.description, r.flag, r.url)
        .arg(r.hasTitleColor ? QString::number(r.titleColorBgr) : QStringLiteral("-"));
}

// The rows of the statements run on SQLite, without the count row.
inline QStringList SqlLines(const QList<QueryStatement>& statements)
{
    QList<ListRowData> rows = BuildQueryRows(statements);
    rows.removeLast();
    QStringList lines;
    for (const ListRowData& r : rows)
        lines << Line(r);
    return lines;
}

// The same rows from the catalogue, descriptions read by id.
inline QStringList CatalogueLines(const QList<QueryStatement>& statements)
{
    const CatalogueResult result = SearchCatalogue(statements);
    QStringList lines;
    for (CatalogueRef ref : result.refs)
        lines << Line(CatalogueFullRow(*result.snapshot, ref));
    return lines;
}

// The keys of the catalogue's rows for the statements.
inline QStringList CatalogueKeys(const QList<QueryStatement>& statements)
{
    const CatalogueResult result = SearchCatalogue(statements);
    QStringList keys;
    for (CatalogueRef ref : result.refs)
        keys << CatalogueCell(*result.snapshot, ref, 1);
    return keys;
}

}  // namespace qvtest
