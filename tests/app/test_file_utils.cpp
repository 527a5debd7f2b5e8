// File and folder tests, path trimming, executable extensions and the version texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "app/file_utils.h"
#include "test_support.h"

TEST(FileUtils, FileAndFolderExistence)
{
    qvtest::TempProgramFolder folder;
    QDir dir(folder.path());
    folder.write("plain.txt", "x");
    folder.write(".hidden", "x");
    dir.mkdir("sub");
    dir.mkdir(".hiddendir");
    folder.write(".hiddendir/inner.txt", "x");
    // One link leads to a real file and the next to a missing one: the first answers as its target
    // does, the second as nothing at all.
    QFile::link(folder.file("plain.txt"), folder.file("link.txt"));
    QFile::link(folder.file("gone.txt"), folder.file("dangling.txt"));

    struct Case {
        QString path;
        bool file;
        bool folder;
    };
    // A trailing slash is accepted after a folder but makes a plain file's path match neither
    // test. Hiding is judged by the last name in the path alone, so .hiddendir is not found while
    // a file inside it is.
    const Case cases[] = {
        {folder.file("plain.txt"), true, true},  // an existing file counts as a folder too
        {folder.file("sub"), false, true},
        {folder.file("sub/"), false, true},
        {folder.file("sub/."), false, true},
        {folder.path(), false, true},
        {folder.file(".hidden"), false, false},  // hidden entries are not found
        {folder.file(".hiddendir"), false, false},
        {folder.file(".hiddendir/inner.txt"), true, true},  // a hidden parent does not hide
        {folder.file("missing.txt"), false, false},
        {folder.file("plain.txt/"), false, false},
        {folder.file("link.txt"), true, true},
        {folder.file("dangling.txt"), false, false},
        {"", false, true},  // empty: the current folder
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(FolderExists(c.path), c.folder) << c.path.toStdString();
    }
}

TEST(FileUtils, StripTrailingBackslashRemovesOneSeparator)
{
    // One slash goes at most, so "/srv/data//" keeps its inner one. The root becomes empty, which
    // still works for a caller that adds "/" and a name.
    const std::pair<QString, QString> cases[] = {
        {"/srv/data/", "/srv/data"},
        {"/srv/data//", "/srv/data/"},
        {"/srv/data", "/srv/data"},
        {"/", ""},  // callers append "/" and a name
        {"", ""},
        {"/srv/data\\", "/srv/data\\"},  // "\" is part of a name here
        {"D:\\data\\", "D:\\data\\"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripTrailingBackslash(in), out) << in.toStdString();
}

TEST(FileUtils, ExecutableExtensionsMatchExactly)
{
    // The comparison is exact, so a caller must pass the extension in lower case, without its dot
    // and without blanks; "EXE" and ".exe" both count as not executable.
    for (const char* ext : {"exe", "bat", "vbs", "msi", "reg", "js", "scr"})
        EXPECT_TRUE(IsExecutableExt(ext)) << ext;
    for (const char* ext : {"", "EXE", "Exe", "JS", ".exe", "exe ", "ex", "exes", "sh", "txt"})
        EXPECT_FALSE(IsExecutableExt(ext)) << ext;
}

TEST(FileUtils, VersionTextsArePlainVersionNumbers)
{
    // Asks the machine the test runs on, so only the form can be checked: a known version, no
    // white space and at most four characters.
    const QString os = GetOsVersion();
    EXPECT_NE(os, "unknown");
    EXPECT_FALSE(os.contains(QRegularExpression("\\s"))) << os.toStdString();
    EXPECT_LE(os.size(), 4) << os.toStdString();
    // The cut keeps three or four characters of the version.
    const std::pair<const char*, const char*> cuts[] = {
        {"10.0.19045", "10.0"}, {"6.1.7601", "6.1"}, {"6.1", "6.1"}, {"12", "12"}, {"24.04", "24.0"}, {"", ""},
        {"2024.1", "2024"},     {"6.10", "6.10"},
    };
    // Four characters are kept unless the fourth is a dot: "10.0.19045" gives "10.0" and "24.04"
    // gives "24.0", but "6.1.7601" would give "6.1." and so ends as "6.1". Shorter texts pass
    // unchanged.
    for (const auto& [in, out] : cuts)
        EXPECT_EQ(CutOsVersion(in), out) << in;

    // The expected answer depends on the build: a dotted number where the xlsxwriter header is
    // present, the text "error" where it is not.
    const QString workbook = GetExcelVersion();
#if __has_include(<xlsxwriter.h>)
    // At least two numeric parts are required, so a lone "1" would fail.
    EXPECT_TRUE(QRegularExpression("^\\d+(\\.\\d+)+$").match(workbook).hasMatch()) << workbook.toStdString();
#else
    EXPECT_EQ(workbook, "error");
#endif
}
