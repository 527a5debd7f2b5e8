#include "app/file_error_text.h"

#include <QDir>
#include <QFileDevice>
#include <cerrno>

namespace {

struct ErrorText {
    int error;
    const char16_t* text;
};
constexpr ErrorText kErrorTexts[] = {
    {ENOENT, u"找不到文件或文件夹"},            // No such file or directory
    {ENOTDIR, u"路径中有一项不是文件夹"},       // Not a directory
    {EACCES, u"没有访问权限"},                  // Permission denied
    {EPERM, u"没有访问权限"},                   // Operation not permitted
    {ENOSPC, u"磁盘已满"},                      // No space left on device
    {EDQUOT, u"磁盘空间配额已用完"},            // Disk quota exceeded
    {EROFS, u"磁盘为只读，无法写入"},           // Read-only file system
    {EISDIR, u"该位置是一个文件夹，不是文件"},  // Is a directory
    {EFBIG, u"文件超过了允许的大小"},           // File too large
    {ENAMETOOLONG, u"文件名或路径过长"},        // File name too long
    {EIO, u"磁盘读写错误"},                     // Input/output error
};

QString WithLeadIn(const QString& systemText)
{
    return QStringLiteral("系统错误：") + systemText;
}

}  // namespace

QString FileErrorText(int error)
{
    for (const ErrorText& e : kErrorTexts)
        if (e.error == error)
            return QString::fromUtf16(e.text);
    return WithLeadIn(qt_error_string(error));
}

QString FileErrorText(const QFileDevice& file)
{
    const QString text = file.errorString();
    for (const ErrorText& e : kErrorTexts)
        if (text == qt_error_string(e.error))
            return QString::fromUtf16(e.text);
    return WithLeadIn(text);
}

int FileErrorNumber(int error)
{
    return error == ENOENT || error == ENOTDIR ? kFileNotFoundNumber : kFileAccessNumber;
}

QString FileErrorDescription(int error, const QString& path)
{
    return FileErrorText(error) + QStringLiteral("：") + QDir::toNativeSeparators(path);
}

QString NotAPlainFileDescription(const QString& path)
{
    return QStringLiteral("不是普通文件：") + QDir::toNativeSeparators(path);
}
