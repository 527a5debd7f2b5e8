/*
 * Seeds the shared database and three fake views with the same five rows of `type`, so a test can
 * run a write and then compare the stored row, the tree node and the list rows. SetUp inserts one
 * category, two affairs and two courier links, keeps their ids, and builds the tree, the query
 * list and the bar list from those ids, so the inserts have to come first. The tests hand `views`,
 * which points at the three fakes, to the code under test. The Lines helpers and Table turn each
 * side into plain texts, so a failed comparison shows whole rows.
 */
#pragma once
// A shared database with company affairs, courier links and a big category (all rows of `type`),
// and plain-list main views that show them as the program does.
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "app/globals.h"
#include "data/database.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace qvtest {

inline ListRowData TypeRow(const QString& key, int icon, const QString& title, const QString& description,
                           const QString& flag, const QString& url)
{
    ListRowData r;
    r.key = key;
    r.icon = icon;
    r.title = title;
    r.description = description;
    r.flag = flag;
    r.url = url;
    return r;
}

// "key icon title|description|flag|url" of every row, the count row as its title.
inline QStringList Lines(const FakeList& list)
{
    QStringList l;
    // The four texts go in through one multi-argument arg call, so a percent sign inside a title
    // or address is not taken for a marker.
    for (const auto& r : list.rows)
        l << (r.isCountRow ? r.title
                           : QString("%1 %2 %3|%4|%5|%6").arg(r.key).arg(r.icon).arg(r.title, r.description, r.flag, r.url));
    return l;
}

// "key parent text image tag" of every node.
inline QStringList Lines(const FakeTree& tree)
{
    QStringList l;
    for (const auto& n : tree.nodes)
        l << QString("%1 %2 %3 %4 %5").arg(n.key, n.parentKey, n.text).arg(n.image).arg(n.tag);
    return l;
}

class AffairsDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seeded rows carry the username "first", so "tester" in a stored row marks one added
        // during the test.
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        EnsureDatabases();
        // The itemid tells the kinds apart: 2 for this category, 3 for the affairs, 4 for the
        // links.
        big = InsertRowShared("type", {{"name", "大类"}, {"itemid", 2}, {"flag", 0}, {"username", "first"}});
        // The description is stored with blanks around it, while the list rows below show it
        // trimmed; ReadAffair is expected to trim it too.
        affairOff = InsertRowShared("type", {{"name", "请假"}, {"description", " 流程 "}, {"flag", 0},
                                             {"url", "www.example.com/leave"}, {"itemid", 3}, {"username", "first"}});
        affairOn = InsertRowShared("type", {{"name", "报销"}, {"description", "单据"}, {"flag", 1},
                                            {"url", "http://example.com/pay"}, {"itemid", 3}, {"username", "first"}});
        linkOn = InsertRowShared("type", {{"name", "顺丰"}, {"url", "https://sf.example.com/?no="}, {"flag", 1},
                                          {"itemid", 4}, {"username", "first"}});
        // Written by another program: flag 0.
        linkOff = InsertRowShared("type", {{"name", "圆通"}, {"url", "yt.example.com"}, {"flag", 0}, {"itemid", 4},
                                           {"username", "first"}});
        views.tree = &tree;
        views.lvQuery = &query;
        views.barList = &bar;
        // A node key is "T", the itemid, the flag digit and the id, so an affair with flag 1 and
        // id 7 is "T317". The last field is the address, kept as the node's tag.
        tree.nodes = {{"I2", "", "产品知识", 2},
                      {Key("T20", big), "I2", "大类", 5},
                      {"I3", "", "公司事务", 3},
                      {Key("T30", affairOff), "I3", "请假", 10, "www.example.com/leave"},
                      {Key("T31", affairOn), "I3", "报销", 9, "http://example.com/pay"},
                      {"I4", "", "快递", 4},
                      {Key("T41", linkOn), "I4", "顺丰", 9, "https://sf.example.com/?no="},
                      {Key("T40", linkOff), "I4", "圆通", 9, "yt.example.com"}};
        // Row keys hold the flag digit too: "C" for affairs, "E" for links. The closing count row
        // counts the four rows before it and not itself.
        query.rows = {TypeRow(Key("C0", affairOff), 10, "请假", "流程", "0", "www.example.com/leave"),
                      TypeRow(Key("C1", affairOn), 9, "报销", "单据", "1", "http://example.com/pay"),
                      TypeRow(Key("E1", linkOn), 9, "顺丰", "", "1", "https://sf.example.com/?no="),
                      TypeRow(Key("E0", linkOff), 4, "圆通", "", "0", "yt.example.com"),
                      MakeCountRow(4)};
        // The bar has no count row and holds one affair and one link, so tests also cover rows
        // that it lacks.
        bar.rows = {TypeRow(Key("E0", linkOff), 4, "圆通", "", "0", "yt.example.com"),
                    TypeRow(Key("C0", affairOff), 4, "请假", "流程", "0", "www.example.com/leave")};
    }
    // Fails a test that leaves the shared database open.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    static QString Key(const char* prefix, qint64 id) { return QString::fromLatin1(prefix) + QString::number(id); }
    // A missing id gives an empty record, which the delete tests check with isEmpty.
    static QSqlRecord Stored(qint64 id) { return QueryRowsShared("select * from type where id=?", {id}).value(0); }
    // Every row of `type` as "id name|description|flag|url|itemid|username".
    static QStringList Table()
    {
        QStringList t;
        for (const QSqlRecord& r :
             QueryRowsShared("select id,name,description,flag,url,itemid,username from type order by id"))
            t << QString("%1 %2|%3|%4|%5|%6|%7")
                     .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                          r.value(4).toString(), r.value(5).toString(), r.value(6).toString());
        return t;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TempProgramFolder folder;
    qint64 big = 0, affairOff = 0, affairOn = 0, linkOn = 0, linkOff = 0;
    FakeTree tree;
    FakeList query{true}, bar{false};
    MainViewSet views;
};

}  // namespace qvtest
