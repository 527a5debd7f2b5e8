// Pinyin initials from hand-made tables in a temporary program folder.
#include <gtest/gtest.h>

#include <QStringList>
#include <iconv.h>

#include "app/system_hooks.h"
#include "data/pylib.h"
#include "test_support.h"

// Readable QString values in failure messages.
#include "qstring_print.h"

namespace {

constexpr int kTableSize = 126 * 191;

// The character GBK assigns to one double-byte code.
QString FromGbk(int code)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8];
    char* inPtr = in;
    size_t inLeft = 2;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << std::hex << code;
    return QString::fromUtf8(out, static_cast<qsizetype>(sizeof out - outLeft));
}

// Writes the table as lines of the given width (CRLF), so line breaks fall mid-block.
QByteArray Wrapped(const QByteArray& table, int width)
{
    QByteArray text;
    for (qsizetype i = 0; i < table.size(); i += width)
        text += table.mid(i, width) + "\r\n";
    return text;
}

// Records the system message boxes shown while it lives.
struct MessageRecorder {
    QStringList texts, captions;
    QList<SystemIcon> icons;
    MessageRecorder()
    {
        SetSystemMessageHandler([this](const QString& t, const QString& c, SystemIcon icon) {
            texts << t;
            captions << c;
            icons << icon;
        });
    }
    ~MessageRecorder() { SetSystemMessageHandler(nullptr); }
};

}  // namespace

TEST(PinyinTable, PositionsFollowTheGbkCode)
{
    qvtest::TempProgramFolder folder;
    QByteArray table(kTableSize, '0');
    table[1 - 1] = 'a';           // 0x8140
    table[191 - 1] = 'b';         // 0x81FE
    table[192 - 1] = 'c';         // 0x8240
    table[9075 - 1] = 'd';        // 0xB0A1
    table[kTableSize - 1] = 'e';  // 0xFEFE: no character in GBK, never reached
    folder.write("pylib.dll", Wrapped(table, 97));

    MessageRecorder messages;
    clsPYLib lib;
    EXPECT_FALSE(lib.LoadLibSuccess());
    lib.LoadLibFile(folder.file("pylib.dll"));
    ASSERT_TRUE(lib.LoadLibSuccess());
    EXPECT_TRUE(messages.texts.isEmpty());

    struct Case {
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {0x8140, "A"},
        {0x81FE, "B"},
        {0x8240, "C"},
        {0xB0A1, "D"},
        // Neighbours hold the filler.
        {0x8141, "?"},
        {0x81FD, "?"},
        {0x8241, "?"},
        {0xB0A2, "?"},
    };
    for (const Case& c : cases) {
        QString ch = FromGbk(c.code);
        EXPECT_EQ(lib.getPY(ch), c.expected) << std::hex << c.code << " " << ch.toStdString();
    }
}

TEST(PinyinTable, TableCharactersBecomeCodesOrQuestionMarks)
{
    const QString ah = FromGbk(0xB0A1);  // position 9075
    struct Case {
        char stored;
        const char* expected;
    };
    const Case cases[] = {
        {'q', "Q"}, {'Z', "Z"}, {'A', "A"},  // letters, upper-cased
        {'~', "~"}, {'`', "`"}, {'[', "["},  // codes 126, 96, 91 lie within 65..144
        {'!', "?"}, {'@', "?"}, {'0', "?"},  // codes 33, 64, 48 do not
        {' ', "?"},
    };
    for (const Case& c : cases) {
        qvtest::TempProgramFolder folder;
        QByteArray table(kTableSize, '0');
        table[9075 - 1] = c.stored;
        folder.write("pylib.dll", Wrapped(table, 191));
        clsPYLib lib;
        lib.LoadLibFile(folder.file("pylib.dll"));
        ASSERT_TRUE(lib.LoadLibSuccess());
        EXPECT_EQ(lib.getPY(ah), c.expected) << "stored '" << c.stored << "'";
    }
}

TEST(PinyinTable, ShortTableGivesQuestionMarkBeyondItsEnd)
{
    qvtest::TempProgramFolder folder;
    folder.write("pylib.dll", "AB\nC\n");
    clsPYLib lib;
    lib.LoadLibFile(folder.file("pylib.dll"));
    ASSERT_TRUE(lib.LoadLibSuccess());
    EXPECT_EQ(lib.getPY(FromGbk(0x8141)), "B");
    EXPECT_EQ(lib.getPY(FromGbk(0x8142)), "C");
    EXPECT_EQ(lib.getPY(FromGbk(0x8143)), "?");
    EXPECT_EQ(lib.getPY(FromGbk(0xB0A1)), "?");
}

TEST(PinyinTable, TextCodes)
{
    qvtest::TempProgramFolder folder;
    QByteArray table(kTableSize, '0');
    table[9075 - 1] = 'a';  // 啊
    folder.write("pylib.dll", Wrapped(table, 191));
    clsPYLib lib;
    lib.LoadLibFile(folder.file("pylib.dll"));
    const QString ah = FromGbk(0xB0A1);
    const QString noInitial = FromGbk(0xB0A2);

    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"a b", "AB"},
        {"qq" + ah, "QQA"},
        {"qq" + noInitial, "QQ?"},
        {"", ""},
        {" ", ""},
        {"x1-y_2", "X1-Y_2"},  // digits and punctuation stay
        {ah + " " + ah, "AA"},
        {QString::fromUtf8("ä"), QString::fromUtf8("Ä")},    // not in GBK: the character itself
        {QString::fromUtf8("😀z"), QString::fromUtf8("😀Z")},  // a surrogate pair is one character
        {QString::fromUtf8("　"), "?"},                      // the ideographic space is double-byte without initial
    };
    for (const Case& c : cases)
        EXPECT_EQ(lib.getPYEx(c.text), c.expected) << c.text.toStdString();

    // One character: its code; a single blank: nothing; an empty argument: nothing.
    EXPECT_EQ(lib.getPY(ah), "A");
    EXPECT_EQ(lib.getPY(" "), "");
    EXPECT_EQ(lib.getPY(""), "");
    EXPECT_EQ(lib.getPY("k"), "K");
    EXPECT_EQ(lib.getPY(ah + "b"), "A");  // only the first character of a double-byte argument counts
}

TEST(PinyinTable, MissingFileIsReportedOnceAndLeavesAnEmptyTable)
{
    qvtest::TempProgramFolder folder;
    MessageRecorder messages;
    const QString path = folder.file("pylib.dll");
    clsPYLib lib;
    lib.LoadLibFile(path);
    EXPECT_FALSE(lib.LoadLibSuccess());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts.at(0), QString::fromUtf8("加载库文件 ") + path + QString::fromUtf8(" 失败！"));
    EXPECT_EQ(messages.captions.at(0), "Quorvel");
    EXPECT_EQ(messages.icons.at(0), SystemIcon::Exclamation);

    // Still usable: letters and digits keep, every Chinese character gives "?".
    EXPECT_EQ(lib.getPYEx("ab 1" + FromGbk(0xB0A1) + FromGbk(0xD6D0)), "AB1??");
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST(PinyinTable, FailedLoadEmptiesWhatWasLoadedBefore)
{
    qvtest::TempProgramFolder folder;
    QByteArray table(kTableSize, '0');
    table[9075 - 1] = 'a';
    folder.write("pylib.dll", table);
    MessageRecorder messages;
    clsPYLib lib;
    lib.LoadLibFile(folder.file("pylib.dll"));
    ASSERT_EQ(lib.getPY(FromGbk(0xB0A1)), "A");
    lib.LoadLibFile(folder.file("missing.dll"));
    EXPECT_FALSE(lib.LoadLibSuccess());
    EXPECT_EQ(lib.getPY(FromGbk(0xB0A1)), "?");
    EXPECT_EQ(messages.texts.size(), 1);
}
