// The texts of failed file operations: the errors users meet read in Chinese, any other keeps the
// system's text after a Chinese lead-in; a Qt file's failure reads as the error it came from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>

#include "app/file_error_text.h"
#include "qstring_print.h"

namespace {

// Chinese, with nothing of the system's English text.
bool ReadsInChinese(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))) &&
           !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

}  // namespace

TEST(FileErrorText, TheErrorsUsersMeetReadInChineseAndOthersKeepTheSystemsText)
{
    struct Case {
        const char* what;
        int error;
    };
    const Case known[] = {
        {"no such file or folder", ENOENT},
        {"a file on the way", ENOTDIR},
        {"no permission", EACCES},
        {"not permitted", EPERM},
        {"disk full", ENOSPC},
        {"quota used up", EDQUOT},
        {"read-only disk", EROFS},
        {"a folder in place of the file", EISDIR},
        {"file too large", EFBIG},
        {"name too long", ENAMETOOLONG},
        {"input/output error", EIO},
    };
    for (const Case& c : known) {
        SCOPED_TRACE(c.what);
        const QString text = FileErrorText(c.error);
        EXPECT_TRUE(ReadsInChinese(text)) << text.toStdString();
        EXPECT_FALSE(text.contains(qt_error_string(c.error))) << text.toStdString();
    }
    EXPECT_EQ(FileErrorText(EACCES), FileErrorText(EPERM));  // both are a refusal to the user
    EXPECT_NE(FileErrorText(ENOENT), FileErrorText(ENOSPC));
    for (const int unknown : {EXDEV, ELOOP, 4242}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(FileErrorText(unknown), QStringLiteral("系统错误：") + qt_error_string(unknown));
    }
}

// Qt's own failures of real files: each reads as the error the system gave.
TEST(FileErrorText, AQtFilesFailureReadsAsItsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        const char* what;
        QString path;
        int error;
    };
    const Case cases[] = {
        {"a missing folder", dir.filePath("missing/x.ini"), ENOENT},
        {"a folder in place of the file", dir.filePath("folder"), EISDIR},
        {"a name too long", dir.filePath(QString(300, QChar('n'))), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(c.path);
        ASSERT_FALSE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(FileErrorText(file), FileErrorText(c.error)) << file.errorString().toStdString();
    }
    // A saved file's replacement reports a failed call the same way.
    QSaveFile save(dir.filePath("missing/y.ini"));
    ASSERT_FALSE(save.open(QIODevice::WriteOnly));
    EXPECT_EQ(FileErrorText(save), FileErrorText(ENOENT)) << save.errorString().toStdString();
    // A text of Qt's that is no system error's keeps it after the lead-in.
    for (const char* name : {"a", "b"}) {
        QFile made(dir.filePath(name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    QFile renamed(dir.filePath("a"));
    ASSERT_FALSE(renamed.rename(dir.filePath("b")));  // Qt refuses to replace a file
    EXPECT_EQ(FileErrorText(renamed), QStringLiteral("系统错误：") + renamed.errorString());
}
