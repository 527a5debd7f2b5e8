#pragma once
// Rules for a file the user chooses from disk to store in a row (a picture or a document): its
// size in whole megabytes against a limit and the message of a refusal, the split of its name
// into pieces at the dots, whether an extension may name a cache file, and the chooser's filter
// that matches extensions in any letter case.
//
// Plain logic (Qt Core only).
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// ---- size limits -------------------------------------------------------------------------------
// The size in megabytes as the limits compare it: bytes / 1024 / 1024, rounded to the nearest
// whole number, a half to the even neighbour.
qint64 WholeMegabytes(qint64 bytes);
// Whether a file of this many bytes is refused under the limit maxMb (its size > maxMb).
bool TooBigForLimit(qint64 bytes, int maxMb);
// The largest byte count the limit accepts (-1 when none is: a negative limit).
qint64 LargestBytesWithin(int maxMb);
// The refusal: the text, maxMb as a number, "M！" ("图片不能大于2M！", "文件不能大于10M！").
QString TooBigMessage(const QString& text, int maxMb);
inline const QString kPictureTooBigText = QStringLiteral("图片不能大于");
inline const QString kFileTooBigText = QStringLiteral("文件不能大于");

// ---- file names --------------------------------------------------------------------------------
// A chosen file's name (the part of the trimmed path after its last "/"; folders never
// contribute) cut at its dots.
struct FileNameParts {
    QString fileName;
    QString first;                // the text before the first "." (the whole name without one)
    std::optional<QString> second;  // between the first and the second "." (after the first when there
                                    // is only one); none without a "."
    std::optional<QString> last;    // after the last "."; none without a "."
};
FileNameParts SplitFileName(const QString& path);

// Whether an extension may take part in a file name (a cache copy "<id>.<extname>"): 1 to 16
// characters, none of them a separator ("/" or "\"), ".", a control character or a blank.
constexpr int kPlainExtensionMaxLength = 16;
bool IsPlainExtension(const QString& extension);

// ---- names the file system refuses ---------------------------------------------------------------
// Whether the name typed into a chooser (its part after the last "/") takes more than maxBytes
// bytes as the file system stores it (UTF-8: a Chinese character takes 3). maxBytes <= 0: no limit.
bool FileNameTooLong(const QString& typed, qint64 maxBytes);
// What a chooser shows under such a name: the text every file message gives the cause, and the
// limit ("文件名或路径过长：最多255个字节（一个汉字占3个字节）").
QString FileNameTooLongText(qint64 maxBytes);

// The path of a hidden file written beside `target` and renamed over it when done:
// "<folder>/.<name><suffix>". Where that name, with `spareBytes` more (a journal SQLite keeps
// beside it), is longer than the folder's file system stores, the name's digest stands for it, so
// that every name the chooser accepts can be written.
QString HiddenNameBeside(const QString& target, const QString& suffix, int spareBytes = 0);

// ---- the chooser's filter ----------------------------------------------------------------------
// One group of a chooser's filter: "label (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])", each pattern matching
// its extension in any letter case, also where the chooser compares names with case.
QString AnyCaseFilter(const QString& label, const QStringList& extensions);
// Whether a file name passes one of the patterns of a filter (groups joined by ";;"), compared
// with case as the chooser does on this system.
bool FilterMatches(const QString& filter, const QString& fileName);
