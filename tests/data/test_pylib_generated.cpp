// The generated pinyin table pylib.dll in the program folder of the build.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <iconv.h>

#include "data/pylib.h"

// Readable QString values in failure messages.
#include "qstring_print.h"

namespace {

// The build's program folder: QV_PROGRAM_DIR as ctest sets it, else bin/ beside tests/.
QString GeneratedTablePath()
{
    QString dir = qEnvironmentVariable("QV_PROGRAM_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + "/../bin";
    return dir + "/pylib.dll";
}

// The ranges are the main CJK ideograph block, Extension A and the compatibility ideographs;
// U+3007 (〇) is listed singly because it lies among the CJK punctuation.
bool IsChineseCharacter(char32_t cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           cp == 0x3007;
}

// Each test gets a freshly loaded table; a failed assertion in SetUp keeps the test body from
// running.
class GeneratedTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = GeneratedTablePath();
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " has not been generated";
        lib.LoadLibFile(path);
        ASSERT_TRUE(lib.LoadLibSuccess());
    }
    clsPYLib lib;
};

}  // namespace

TEST_F(GeneratedTable, HasOnePositionPerGbkCode)
{
    QFile f(GeneratedTablePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    // Line breaks hold no position, so they go before counting. 126 lead bytes (0x81 to 0xFE)
    // times 191 trail bytes (0x40 to 0xFE) make 24066.
    text.replace("\r", "").replace("\n", "");
    EXPECT_EQ(text.size(), 24066);
}

TEST_F(GeneratedTable, WellKnownCharacters)
{
    struct Case {
        const char* chars;
        const char* expected;
    };
    const Case cases[] = {
        {"中", "Z"},
        {"国", "G"},
        {"阿", "A"},
        {"吧", "B"},
        {"张", "Z"},
        {"绿", "L"},
        {"女", "N"},
        {"额", "E"},
        {"欧", "O"},
        {"爱", "A"},
        {"啊", "A"},
        {"齐", "Q"},
        {"丂", "K"},
        {"中华人民共和国", "ZHRMGHG"},
        {"QQ客服 1号", "QQKF1H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lib.getPYEx(QString::fromUtf8(c.chars)), c.expected) << c.chars;
}

TEST_F(GeneratedTable, NearlyEveryChineseCharacterHasAnInitial)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would fill the
    // four-byte buffer.
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int chinese = 0, withInitial = 0, symbolsWithInitial = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // GBK has no trail byte 0x7F, though the table keeps a position for it.
            if (trail == 0x7F)
                continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[4];
            char* inPtr = in;
            size_t inLeft = 2;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = 4;
            // Skips codes without a character, and results that are not exactly one code point.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 0)
                continue;
            // Low byte first: 0xB0A1 gives 4A 55 00 00, thus U+554A (啊).
            char32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t(out[3]) << 24);
            QString ch = QString::fromUcs4(&cp, 1);
            QString code = lib.getPY(ch);
            // The "?" of a character without an initial fails this range check.
            bool letter = code.size() == 1 && code.at(0) >= u'A' && code.at(0) <= u'Z';
            if (IsChineseCharacter(cp)) {
                ++chinese;
                withInitial += letter;
            } else {
                symbolsWithInitial += letter;
            }
        }
    }
    iconv_close(cd);
    // Guards the sweep itself: too few conversions would make the checks below mean little.
    EXPECT_GT(chinese, 20900);
    EXPECT_GT(withInitial, 20800) << "of " << chinese;
    EXPECT_EQ(symbolsWithInitial, 0);
}
