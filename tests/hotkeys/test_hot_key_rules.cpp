// The hot-key window's save checks and keys, the content ids, the picker's statements on a
// fixture database, and where the picker opens.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "app/globals.h"
#include "data/database.h"
#include "platform/vk_codes.h"
#include "hotkeys/hot_key_rules.h"
#include "test_support.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

// Twelve complete rows: F1 .. F12 with Ctrl.
HotKeyRows ValidRows()
{
    // The starting point of the save-check and key-list tests: row index 0 is "Ctrl + F1" with key
    // code kVkF1 and modifier 2 (Ctrl), and index 11 is "Ctrl + F12". The combinations all differ
    // and are complete, so a failed check can only come from what a test changes afterwards.
    HotKeyRows rows;
    for (int i = 0; i < kHotKeyRows; ++i)
        rows[size_t(i)] = {QStringLiteral("Ctrl + F%1").arg(i + 1), qv::kVkF1 + i, 2, {}, 0};
    return rows;
}

// Each case lays its changes over the valid rows and compares the whole verdict: the flag, the
// message and the row to focus. The cases with two faults pin which one is reported.
TEST(HotKeySaveChecks, FirstFailureWinsWithItsMessageAndFocusRow)
{
    struct Change {
        int row;  // 1-based
        QString text;
        int keyCode;
        int modKeyCode;
    };
    struct Case {
        const char* name;
        QList<Change> changes;
        bool ok;
        QString message;
        int focusRow;  // 1-based; 0 none
    };
    const int F3 = qv::kVkF1 + 2;
    // Modifier codes add up from Alt 1, Ctrl 2 and Shift 4: "Ctrl + Alt" is 3, and 7 adds Shift. A
    // row counts as incomplete when it has modifiers but key code 0, and as unset when both are 0.
    const Case cases[] = {
        {"all complete", {}, true, "", 0},
        {"row 4 unset before row 7 incomplete",
         {{4, "无", 0, 0}, {7, "Ctrl + ", 0, 2}},
         false,
         "K4热键未设置！",
         4},
        {"incomplete with blanks around", {{7, " Ctrl + Alt + ", 0, 3}}, false, "K7热键输入不全！", 7},
        {"rows 2 and 9 equal: focus on row 9", {{2, "Ctrl + F9", qv::kVkF1 + 8, 2}}, false, "不能重复设置热键！", 9},
        {"row 9 copies row 2: found at row 2, focus row 9",
         {{9, "Ctrl + F2", qv::kVkF1 + 1, 2}},
         false,
         "不能重复设置热键！",
         9},
        {"Ctrl+Alt+F3 switches the terminal",
         {{3, "Ctrl + Alt + F3", F3, 3}},
         false,
         "K3热键不能使用Ctrl + Alt + F3，此组合键被系统用于切换终端！",
         3},
        {"with Shift it reaches programs", {{3, "Ctrl + Alt + Shift + F3", F3, 7}}, true, "", 0},
        {"an earlier incomplete row wins over a later terminal key",
         {{1, "Alt + ", 0, 1}, {3, "Ctrl + Alt + F3", F3, 3}},
         false,
         "K1热键输入不全！",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the changes of one case do not reach the next.
        HotKeyRows rows = ValidRows();
        for (const Change& ch : c.changes) {
            HotKeyRow& r = rows[size_t(ch.row - 1)];
            r.text = ch.text;
            r.keyCode = ch.keyCode;
            r.modKeyCode = ch.modKeyCode;
        }
        const HotKeySaveCheck check = CheckHotKeyRows(rows);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.message, c.message);
        // The table counts rows from 1 and the check from 0, so row 4 is expected as 3 and the
        // table's 0 (no row) as -1.
        EXPECT_EQ(check.focusRow, c.focusRow - 1);
    }
}

TEST(HotKeySaveKeys, SixtyKeysInRowAndTableOrder)
{
    HotKeyRows rows = ValidRows();
    // The blanks around the text and the id list are there to be trimmed. Key code 116 is F5 (112
    // + 4), and modifier 6 is Ctrl 2 + Shift 4.
    rows[0] = {" Ctrl + Shift + F5 ", qv::kVkF1 + 4, 6, " 12,7 ", 1};
    const auto values = HotKeyIniValues(rows);
    // Five keys for each of twelve rows.
    ASSERT_EQ(values.size(), 60);
    // Six entries take in all of row 1 and the first key of row 2, which shows that the list goes
    // row by row and not key by key.
    const QList<QPair<QString, QString>> first = values.mid(0, 6);
    EXPECT_EQ(first, (QList<QPair<QString, QString>>{{"K1", "Ctrl + Shift + F5"},
                                                     {"K1KeyCode", "116"},
                                                     {"K1ModKeyCode", "6"},
                                                     {"K1SendContent", "12,7"},
                                                     {"K1CaptionDescFlag", "1"},
                                                     {"K2", "Ctrl + F2"}}));
    EXPECT_EQ(values.last(), (QPair<QString, QString>{"K12CaptionDescFlag", "0"}));
    // Row 12 starts after eleven rows of five keys, at index 55.
    EXPECT_EQ(values.at(55).first, "K12");
}

TEST(HotKeySaveKeys, RestoredDefaultsEndWithPlainF12)
{
    const HotKeyRows rows = DefaultHotKeyRows();
    EXPECT_EQ(rows[0], (HotKeyRow{"F1", 112, 0, "", 0}));
    EXPECT_EQ(rows[11], (HotKeyRow{"F12", 123, 0, "", 0}));
    // Plain function keys without a modifier pass the save check, so restored defaults can be
    // saved as they are.
    EXPECT_TRUE(CheckHotKeyRows(rows).ok);
}

TEST(HotKeyContentIds, WholeNumbersOnly)
{
    struct Case {
        QString text;
        QList<qint64> ids;
    };
    // The text is split at commas, and a piece that is not a plain whole number is dropped without
    // spoiling its neighbours: of "3,x,1e2,4.5,0x10,9" only 3 and 9 stay. The last text has no
    // comma, so it is one bad piece and the 7 in it is not picked out.
    const Case cases[] = {
        {"", {}},
        {"12,7", {12, 7}},
        {" 12 , 7 ,", {12, 7}},
        {"3,x,1e2,4.5,0x10,9", {3, 9}},
        {"7) or 1=1 --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ParseContentIds(c.text), c.ids);
    }
    EXPECT_TRUE(IsIdInList(7, "12,7"));
    // Ids are compared whole: the text "12,7" contains the character 1, but not the id 1.
    EXPECT_FALSE(IsIdInList(1, "12,7"));
    EXPECT_FALSE(IsIdInList(2, "12"));
    EXPECT_EQ(JoinContentIds({7, 12}), "7,12");
    EXPECT_EQ(JoinContentIds({}), "");
    EXPECT_EQ(CaptionDescValue("1"), 1);
    EXPECT_EQ(CaptionDescValue(" 0 "), 0);
    // Text that is no number counts as 0.
    EXPECT_EQ(CaptionDescValue("yes"), 0);
}

// ---- statements on a fixture database ----

class PickerStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order the tests start with, ids ascending. It has to be set before a test builds a
        // statement, since DbOrder reads the setting at each call.
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        // The tables must exist before the session below inserts into them.
        EnsureDatabases();
        DbSession db = OpenSharedDb();
        big1 = db.insertRow("type", {{"name", "家电"}, {"itemid", 2}});
        big2 = db.insertRow("type", {{"name", "服装"}, {"itemid", 2}});
        small1 = db.insertRow("goods", {{"name", "冰箱"}, {"typeid", big1}});
        const struct {
            const char* name;
            const char* pycode;
            qint64 type, goods;
        } items[] = {
            {"冰箱保修", "BXBX", big1, small1},      // 1
            {"It's 100% free", "ISF", big1, 0},      // 2
            {"尺码说明", "CMSM", big2, 0},            // 3
            {"a_b", "AB", 0, 0},                     // 4
            {"Its 100 free", "BX", big2, 0},         // 5: initials match "bx"
        };
        // A category an item is not in (0) is left out: the column keeps its default.
        for (const auto& it : items) {
            DbValues row{{"name", it.name}, {"pycode", it.pycode}, {"description", "d"}, {"commonflag", 0}};
            if (it.type)
                row.append({"typeid", it.type});
            if (it.goods)
                row.append({"goodsid", it.goods});
            // The rows go into an empty table, so they get the ids 1 to 5 in the order listed; the
            // expected id lists below rest on that. A row added in the middle would shift them.
            db.insertRow("knowledge", row);
        }
    }
    // The ids the statement finds, in order.
    static QList<qint64> Ids(const BoundStatement& s)
    {
        // Runs the statement with its bound values, as typed text must reach the database as a
        // value and not as SQL. The id is expected in the first column.
        DbSession db = OpenSharedDb();
        QSqlQuery q = db.exec(s.sql, s.params);
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    qvtest::TempProgramFolder folder;
    qint64 big1 = 0, big2 = 0, small1 = 0;
};

TEST_F(PickerStatements, TypingMatchesNameOrInitialsLiterally)
{
    struct Case {
        QString text;
        QList<qint64> ids;
    };
    // Row 5 is there to catch wildcards: if % kept its LIKE meaning, "100%" would find "Its 100
    // free" as well as row 2, and "_" would find all five rows instead of only "a_b".
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"bx", {1, 5}},       // initials, any case
        {" 保修 ", {1}},       // trimmed
        {"It's", {2}},        // a quote is a character like any other
        {"100%", {2}},        // % only literally
        {"_", {4}},           // _ only literally
        {"' or 1=1 --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The lists are compared with their order, so this checks the sorting too.
        EXPECT_EQ(Ids(PickerTypingStatement(c.text, qvtest::DbOrder())), c.ids);
    }
}

TEST_F(PickerStatements, QueryMatchesNameAndChosenCategories)
{
    struct Case {
        QString title, big, small;
        QList<qint64> ids;
    };
    // The categories go to the statement as text, so the generated ids are turned into strings
    // first.
    const QString b1 = QString::number(big1), b2 = QString::number(big2), s1 = QString::number(small1);
    // The prompt text "请输入标题" counts as no title. The filters combine with AND: "free" alone fits
    // rows 2 and 5, and with category b2 only row 5 is left. A category that is no number finds
    // nothing; it is not treated as no filter.
    const Case cases[] = {
        {"", "", "", {1, 2, 3, 4, 5}},
        {"请输入标题", "", "", {1, 2, 3, 4, 5}},
        {"bx", "", "", {}},  // the query does not look at the initials
        {"", b1, "", {1, 2}},
        {"", b1, s1, {1}},
        {"free", b2, "", {5}},
        {"100%", "", "", {2}},
        {"", "1 or 1=1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.title + "|" + c.big + "|" + c.small).toStdString());
        EXPECT_EQ(Ids(PickerQueryStatement(c.title, c.big, c.small, qvtest::DbOrder())), c.ids);
    }
    // The other order, for the unfiltered list: the same five rows, last id first.
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    EXPECT_EQ(Ids(PickerListStatement(qvtest::DbOrder())), (QList<qint64>{5, 4, 3, 2, 1}));
}

// ---- placement ----

TEST(PickerPlacement, BelowTheBoxOrAboveItNearTheScreenBottom)
{
    PickerPlacementInput in;
    in.window = {3000, 1000};
    in.frame = {100, 400};
    in.box = {2000, 225, 2500, 300};
    in.inset = kDefaultClientInset;
    in.picker = {7230, 3970};
    in.screenHeight = 12000;
    // x = 3000 + 100 + 2000 + 2500 - 7230 + 60 = 430; y = 1000 + 400 + 225 + 300 + 450 + 30 = 2405.
    EXPECT_EQ(PickerPosition(in), QPoint(480, 2405));
    in.screenHeight = 2405 + 3970;  // fits exactly
    EXPECT_EQ(PickerPosition(in), QPoint(480, 2405));
    // One unit less and the picker no longer fits below, so it goes above the box. Here y becomes
    // -1915: the position is not clamped at the top of the screen.
    in.screenHeight -= 1;
    // above: 1000 + 400 + 225 + 450 - 3970 - 20
    EXPECT_EQ(PickerPosition(in), QPoint(430, 1000 + 400 + 225 + 450 - 3970 - 20));
}

}  // namespace
