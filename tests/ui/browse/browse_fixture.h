/*
 * Gives each browse test its own filled databases and a known set of settings. SetUp writes the
 * settings, starts recording messages, makes the databases and then inserts the rows, parents
 * before children. The ids the inserts return stay in members, so tests name rows through those
 * and not by fixed numbers. TearDown takes the message handlers away again.
 */
#pragma once
// A small shared and private database in a temporary program folder, with entries whose ids,
// serial numbers and use counts give a different order for each Sort value.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/globals.h"
#include "app/messages.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "test_support.h"

#include "qstring_print.h"
#include "db_settings.h"

// A derived fixture that overrides Config() must still call this SetUp, which writes its settings
// through that override and fills the databases.
class BrowseDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Goes to DbConfig() even where Config() is overridden, since the lists take their order
        // from there.
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        // These writes replace whatever a derived SetUp set for the same keys before calling this
        // one. A test that wants a level unfolded sets it to "1" in its body, before the window
        // loads.
        for (SettingKey key : kTreeFolds)
            Config().SetText(key, "0");
        for (SettingKey key : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag,
                               SettingKey::QueryShowToolsFlag, SettingKey::QueryShowPersonalFlag})
            Config().SetText(key, "1");
        // Installed before the databases are made, so messages from that step are recorded too and
        // a test can check that the list stayed empty.
        SetMessageHandlers({[this](const QString& text, const QString&) { messages << text; }, {}});
        EnsureDatabases();
        Fill();
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must not outlive it.
        SetMessageHandlers({});
    }

    // The settings the code under test reads (the test's own, qvtest::DbConfig(), which also
    // order the lists); a fixture with settings of its own returns those.
    virtual Settings& Config() { return qvtest::DbConfig(); }
    // The switches that unfold the tree's levels at start.
    static constexpr SettingKey kTreeFolds[] = {SettingKey::StartCommon,    SettingKey::StartProductKnowledge,
                                                SettingKey::StartGoodsType, SettingKey::StartProduct,
                                                SettingKey::StartCompanyAffairs, SettingKey::StartExpress};

    static qint64 Shared(const QString& table, const DbValues& v) { return InsertRowShared(table, v); }
    static qint64 Personal(const QString& table, const DbValues& v) { return InsertRowPersonal(table, v); }

    // Tests count these rows. The list of every kind has 4 knowledge entries, 2 affairs, 2
    // couriers, 1 phrase, 1 file, 2 tools and 1 private entry: 13, or 14 with the count row.
    // Typing "s" finds the six codes ITSCOLD, SF, SMS, JSB, JSQ and WDHS, so 7 rows. A new row or
    // a changed pycode shifts such numbers.
    void Fill()
    {
        // Big categories X, Y, Z: Sort 1 X Y Z, 2 Z Y X, 3 (usetime) Z X Y, 4 (serialnum) Y Z X.
        bigX = Shared("type", {{"name", "X电器 "}, {"itemid", 2}, {"flag", 0}, {"serialnum", 3}, {"usetime", 5}});
        bigY = Shared("type", {{"name", "Y服装"}, {"itemid", 2}, {"flag", 0}, {"serialnum", 1}, {"usetime", 1}});
        bigZ = Shared("type", {{"name", "Z家具"}, {"itemid", 2}, {"flag", 0}, {"serialnum", 2}, {"usetime", 9}});
        affair0 = Shared("type", {{"name", "请假"},
                                  {"itemid", 3},
                                  {"flag", 0},
                                  {"url", "http://a/0"},
                                  {"description", " 请假流程 "},
                                  {"pycode", "QJ"}});
        affair1 =
            Shared("type", {{"name", "报销"}, {"itemid", 3}, {"flag", 1}, {"url", "http://a/1"}, {"pycode", "BX"}});
        express0 =
            Shared("type", {{"name", "顺丰"}, {"itemid", 4}, {"flag", 0}, {"url", "http://e/0"}, {"pycode", "SF"}});
        express1 =
            Shared("type", {{"name", "圆通"}, {"itemid", 4}, {"flag", 1}, {"url", "http://e/1"}, {"pycode", "YT"}});
        // Needs bigX already inserted, as the knowledge below needs the ids of both goods rows.
        goods1 = Shared("goods", {{"name", "冰箱"}, {"typeid", bigX}});
        goods2 = Shared("goods", {{"name", "空调"}, {"typeid", bigX}});
        // Knowledge under goods1: Sort 1 k1 k2 k3, 2 k3 k2 k1, 3 k2 k3 k1, 4 (littleserialnum) k3 k1 k2.
        k1 = Shared("knowledge", {{"name", "It's cold"},
                                  {"description", "门要关 "},
                                  {"goodsid", goods1},
                                  {"typeid", bigX},
                                  {"littleserialnum", 2},
                                  {"usetime", 1},
                                  {"serialnum", 1},
                                  {"pycode", "ITSCOLD"},
                                  {"commonflag", 1},
                                  {"commonserialnum", 2}});
        // Pairs with k3 for searches: as a raw LIKE pattern "100%" also matches "1000 保修", taken
        // literally only this name. Its commonserialnum puts it before k1, the reverse of their
        // insertion order.
        k2 = Shared("knowledge", {{"name", "100% 保修"},
                                  {"pic", QByteArray("png")},
                                  {"goodsid", goods1},
                                  {"typeid", bigX},
                                  {"littleserialnum", 3},
                                  {"usetime", 9},
                                  {"serialnum", 3},
                                  {"pycode", "100BX"},
                                  {"commonflag", 1},
                                  {"commonserialnum", 1}});
        k3 = Shared("knowledge", {{"name", "1000 保修"},
                                  {"goodsid", goods1},
                                  {"typeid", bigX},
                                  {"littleserialnum", 1},
                                  {"usetime", 5},
                                  {"serialnum", 2},
                                  {"pycode", "1000BX"}});
        k4 = Shared("knowledge", {{"name", "制冷"}, {"goodsid", goods2}, {"typeid", bigX}, {"pycode", "ZL"}});
        simple1 = Shared("simple", {{"name", "您好"}, {"pycode", "NH"}});
        file1 = Shared("file", {{"name", "说明书"}, {"extname", "pdf"}, {"pycode", "SMS"}});
        tool0 = Personal("tools", {{"name", "记事本"}, {"path", "/usr/bin/ed"}, {"type", 0}, {"pycode", "JSB"}});
        tool1 = Personal("tools", {{"name", "计算器"}, {"path", "/usr/bin/bc"}, {"type", 1}, {"pycode", "JSQ"}});
        personal1 = Personal("personal", {{"name", "我的话术"}, {"pic", QByteArray("jpg")}, {"pycode", "WDHS"}});
    }

    // Builds a prefixed key, such as "K7" for prefix "K" and id 7. Rows of different tables can
    // share an id, so the prefix tells them apart.
    static QString N(const char* prefix, qint64 id) { return QString::fromLatin1(prefix) + QString::number(id); }

    // As a member it exists before SetUp makes the databases and is destroyed only after TearDown.
    qvtest::TempProgramFolder folder;
    QStringList messages;
    // All ids are 0 until Fill has run.
    qint64 bigX = 0, bigY = 0, bigZ = 0, affair0 = 0, affair1 = 0, express0 = 0, express1 = 0;
    qint64 goods1 = 0, goods2 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0;
    qint64 simple1 = 0, file1 = 0, tool0 = 0, tool1 = 0, personal1 = 0;
};
