// Entry keys: every form of node and row key round-trips through the one parser and formatter,
// malformed keys are refused, and the icon and count-row rules hold.
#include <gtest/gtest.h>

#include "browse/entry_keys.h"
#include "browse/view_rows.h"

#include "qstring_print.h"

TEST(EntryKeys, NodeKeysRoundTrip)
{
    struct Case {
        const char* text;
        char prefix;
        int itemKind, flag;
        int64_t id;
    };
    const Case cases[] = {
        {"I1", 'I', 0, 0, 1},     {"I4", 'I', 0, 0, 4},
        {"T2012", 'T', 2, 0, 12}, {"T301", 'T', 3, 0, 1},
        {"T3177", 'T', 3, 1, 77}, {"T41123456789", 'T', 4, 1, 123456789},
        {"G5", 'G', 0, 0, 5},     {"K9000000000", 'K', 0, 0, 9000000000LL},
        {"C3", 'C', 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto k = ParseNodeKey(QString::fromLatin1(c.text));
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->prefix, QChar(c.prefix));
        EXPECT_EQ(k->itemKind, c.itemKind);
        EXPECT_EQ(k->flag, c.flag);
        EXPECT_EQ(k->id, c.id);
        EXPECT_EQ(k->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(NodeKeyId(QString::fromLatin1(c.text)), QString::number(c.id));
    }
    // The factories give the keys the tree holds.
    EXPECT_EQ(NodeKey::Type(2, 0, 7).text(), "T207");
    EXPECT_EQ(NodeKey::Type(3, 1, 7).text(), "T317");
    EXPECT_EQ(NodeKey::Common(7).text(), "C7");
}

TEST(EntryKeys, RowKeysRoundTripWithFlagsApart)
{
    struct Case {
        const char* text;
        char prefix;
        int flag;
        int64_t id;
    };
    const Case cases[] = {
        {"W1", 'W', 0, 1}, {"C012", 'C', 0, 12}, {"C112", 'C', 1, 12}, {"E05", 'E', 0, 5},  {"E15", 'E', 1, 5},
        {"S8", 'S', 0, 8}, {"F10", 'F', 0, 10},  {"L3", 'L', 0, 3},    {"P44", 'P', 0, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto k = ParseRowKey(QString::fromLatin1(c.text));
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->prefix, QChar(c.prefix));
        EXPECT_EQ(k->flag, c.flag);
        EXPECT_EQ(k->id, c.id);
        EXPECT_EQ(k->text(), QString::fromLatin1(c.text));
    }
    // "C0"+id and "C1"+id name the same affair.
    EXPECT_EQ(RowKeyId("C012"), RowKeyId("C112"));
    EXPECT_EQ(RowKey::Affair(1, 12).text(), "C112");
    EXPECT_EQ(RowKey::Express(0, 5).text(), "E05");
}

TEST(EntryKeys, MalformedKeysAreNoKeys)
{
    // The count row's empty key, wrong letter case, missing or non-digit parts, blanks, signs.
    for (const char* bad :
         {"", "k1", "i1", "K", "T2", "T20", "Tx01", "T2x1", "K-1", "K 1", "K1 ", "X1", "W1a", "K1234567890123456789"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseNodeKey(QString::fromLatin1(bad)).has_value());
        EXPECT_TRUE(NodeKeyId(QString::fromLatin1(bad)).isEmpty());
    }
    for (const char* bad : {"", "w1", "C", "C1", "Cx1", "E", "S", "I1", "K1", "T201", "P1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseRowKey(QString::fromLatin1(bad)).has_value());
    }
}

TEST(EntryKeys, IconsAndFlags)
{
    EXPECT_EQ(GetTypeIcon('C', 0), 10);
    EXPECT_EQ(GetTypeIcon('C', 1), 9);
    EXPECT_EQ(GetTypeIcon('C', -3), 9);
    EXPECT_EQ(GetTypeIcon('E', 0), 4);
    EXPECT_EQ(GetTypeIcon('E', 1), 9);
    EXPECT_EQ(GetTypeIcon('W', 1), 0);
    EXPECT_EQ(TypeNodeIcon(2, 0), 5);
    EXPECT_EQ(TypeNodeIcon(3, 0), 10);
    EXPECT_EQ(TypeNodeIcon(3, 1), 9);
    EXPECT_EQ(TypeNodeIcon(4, 0), 9);  // courier-link nodes: 9 whatever the flag
    EXPECT_EQ(ToolIcon(1), 12);
    EXPECT_EQ(PictureIcon(false), 7);
    EXPECT_EQ(PictureIcon(true), 8);
    // A flag read as text becomes one digit, so every key built from it parses again.
    EXPECT_EQ(FlagDigit(""), 0);
    EXPECT_EQ(FlagDigit("0"), 0);
    EXPECT_EQ(FlagDigit("1"), 1);
    EXPECT_EQ(FlagDigit("-1"), 1);
    EXPECT_EQ(FlagDigit("10"), 1);
}

TEST(EntryKeys, CountRow)
{
    const ListRowData row = MakeCountRow(0);
    EXPECT_TRUE(row.isCountRow);
    EXPECT_TRUE(row.key.isEmpty());
    EXPECT_EQ(row.icon, 0);
    EXPECT_EQ(row.title, QStringLiteral("数量：0"));
    EXPECT_EQ(row.titleColorBgr, 0x984E00u);
    EXPECT_EQ(MakeCountRow(1024).title, QStringLiteral("数量：1024"));
}
