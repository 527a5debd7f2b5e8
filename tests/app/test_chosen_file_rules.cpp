// The rules for a file chosen to be stored: whole megabytes and the limits, the refusal texts,
// the split of a file name at its dots, plain extensions and the any-case chooser filter.
#include <gtest/gtest.h>

#include "app/chosen_file_rules.h"
#include <optional>

namespace {

TEST(ChosenFiles, OnlyPlainExtensionsMayNameAFile)
{
    // The extension comes without its dot. Sixteen letters are the longest accepted here and
    // seventeen are refused; a separator, blank, line break, NUL or inner dot anywhere refuses the
    // whole text.
    const struct {
        QString extension;
        bool plain;
    } cases[] = {
        {"jpg", true},           {"PNG", true},       {"large", true},       {QString(16, 'a'), true},
        {QString(17, 'a'), false}, {"", false},       {"..", false},         {"a/b", false},
        {"a\\b", false},         {"../../x", false},  {"j pg", false},       {QString("j") + QChar(0), false},
        {"jp\ng", false},        {"tar.gz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        EXPECT_EQ(IsPlainExtension(c.extension), c.plain);
    }
}

constexpr qint64 MB = 1024 * 1024;

TEST(ChosenFiles, MegabytesRoundHalfToEven)
{
    // An exact half goes to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5
    // gives 4. One byte to either side of a half settles it the usual way, so 1.5 MB less one byte
    // gives 1.
    const struct {
        qint64 bytes;
        qint64 mb;
    } cases[] = {
        {0, 0},          {MB / 2, 0},         {MB / 2 + 1, 1},     {MB, 1},
        {MB + MB / 2, 2}, {MB + MB / 2 - 1, 1}, {2 * MB + MB / 2, 2}, {2 * MB + MB / 2 + 1, 3},
        {3 * MB + MB / 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(WholeMegabytes(c.bytes), c.mb);
    }
}

TEST(ChosenFiles, LargestAcceptedIsTheBoundary)
{
    // Whether the half itself fits depends on the limit being even or odd. Limit 2 takes 2621440
    // bytes, exactly 2.5 MB, while limit 1 stops at 1572863, one byte short of 1.5 MB.
    EXPECT_EQ(LargestBytesWithin(2), 2 * MB + MB / 2);  // 2.5 rounds to 2
    EXPECT_EQ(LargestBytesWithin(1), MB + MB / 2 - 1);  // 1.5 rounds to 2
    EXPECT_EQ(LargestBytesWithin(0), MB / 2);
    // Below every possible size, so with a negative limit not even an empty file fits.
    EXPECT_EQ(LargestBytesWithin(-1), -1);
    // Ties the two functions together: the boundary must be accepted and the next byte refused,
    // for even and odd limits alike.
    for (int limit = 0; limit <= 6; ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_FALSE(TooBigForLimit(LargestBytesWithin(limit), limit));
        EXPECT_TRUE(TooBigForLimit(LargestBytesWithin(limit) + 1, limit));
    }
}

TEST(ChosenFiles, TheRefusalCarriesItsTextAndTheLimit)
{
    EXPECT_EQ(TooBigMessage(kPictureTooBigText, 2), QStringLiteral("图片不能大于2M！"));
    EXPECT_EQ(TooBigMessage(kFileTooBigText, 10), QStringLiteral("文件不能大于10M！"));
}

TEST(ChosenFiles, FileNamesSplitAtTheirDots)
{
    // For "a.b.c" the first part is "a", the second "b" and the last "c"; with a single dot,
    // second and last are the same. Dots in folder names do not count. No dot at all gives
    // nullopt, while a dot with nothing after it gives an empty text.
    const struct {
        QString path;
        QString first;
        std::optional<QString> second, last;
    } cases[] = {
        {"/home/u/cat.jpg", "cat", QString("jpg"), QString("jpg")},
        {"/home/u/a.b.c", "a", QString("b"), QString("c")},
        {"/home/u/my.photos/cat.jpg", "cat", QString("jpg"), QString("jpg")},
        {"/home/u/my.photos/cat", "cat", std::nullopt, std::nullopt},
        {"  /home/u/cat.JPG  ", "cat", QString("JPG"), QString("JPG")},
        {"/home/u/.hidden", "", QString("hidden"), QString("hidden")},
        {"/home/u/cat.", "cat", QString(""), QString("")},
        {"/home/u/", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileNameParts p = SplitFileName(c.path);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.second, c.second);
        EXPECT_EQ(p.last, c.last);
    }
}

TEST(ChosenFiles, AnyCaseFilterMatchesItsExtensionsInEveryLetterCase)
{
    // Each letter becomes a bracket pair, so "doc" turns into [dD][oO][cC]. Two filters are joined
    // with ";;", Qt's separator, and a.TXT below matches through the second one.
    const QString filter = AnyCaseFilter(QStringLiteral("Word文件"), {"docx", "doc"}) + ";;" +
                           AnyCaseFilter(QStringLiteral("文本"), {"txt"});
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Word文件 (*.[dD][oO][cC][xX] *.[dD][oO][cC])")));
    for (const char* name : {"a.docx", "a.DOC", "a.Docx", "my.notes.txt", "a.TXT"})
        EXPECT_TRUE(FilterMatches(filter, QString::fromLatin1(name))) << name;
    // The extension has to end the name, which rules out a.doc.bak, and needs its dot, which rules
    // out "doc".
    for (const char* name : {"a.docm", "a.doc.bak", "doc", "a.text"})
        EXPECT_FALSE(FilterMatches(filter, QString::fromLatin1(name))) << name;
}

}  // namespace
