#include "app/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "app/ansi_text.h"
#include "app/file_error_text.h"
#include "app/file_utils.h"
#include "app/globals.h"
#include "app/paths.h"
#include "app/settings.h"

namespace {

// A read value holds at most this many bytes as the system's ANSI code page counts them (two for
// a Chinese character); a longer one is cut before the first character that would not fit whole.
// An absolute path is read whole: cut, it would name another folder.
constexpr qsizetype kMaxValueBytes = 254;

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r';  // a stray CR (last line "A=1\r") is no part of a value
}

QByteArrayView TrimmedView(QByteArrayView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlankChar(text[begin]))
        ++begin;
    while (end > begin && IsBlankChar(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QByteArray TrimBlanks(QByteArrayView text)
{
    return TrimmedView(text).toByteArray();
}

bool SameName(QByteArrayView utf8, const QString& name)
{
    // Names are plain ASCII nearly always, and ASCII is Latin-1: those are compared in place,
    // without a conversion. Either way the comparison is Qt's, letter case aside.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return name.compare(QLatin1String(utf8.data(), utf8.size()), Qt::CaseInsensitive) == 0;
    return QString::fromUtf8(utf8).compare(name, Qt::CaseInsensitive) == 0;
}

QString CutToLimit(const QByteArray& value)
{
    QString text = QString::fromUtf8(value);
    // At most three bytes of UTF-8 to one ANSI byte: a value this short always fits.
    if (value.size() <= kMaxValueBytes || text.startsWith(QLatin1Char('/')))
        return text;
    return AnsiLeft(text, kMaxValueBytes);
}

// One line of the file: its text without the line end, and the line end as it was ("\r\n",
// "\n" or "" for a last line without one).
struct Line {
    QByteArray text;
    QByteArray end;
};

std::vector<Line> SplitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            lines.push_back({bytes.mid(pos), QByteArray()});
            break;
        }
        qsizetype textEnd = (nl > pos && bytes[nl - 1] == '\r') ? nl - 1 : nl;
        lines.push_back({bytes.mid(pos, textEnd - pos), bytes.mid(textEnd, nl + 1 - textEnd)});
        pos = nl + 1;
    }
    return lines;
}

// The section name of a "[name]" line, or a null array when the line is no section header. A
// line that opens a bracket and never closes it ("[[[broken section") is no header: like any other
// line that is no key, it is passed over, and the keys after it stay in the section they are in.
QByteArray SectionName(const QByteArray& text)
{
    // Most lines are keys: they are told apart by their first character, without a copy.
    qsizetype first = 0;
    while (first < text.size() && IsBlankChar(text[first]))
        ++first;
    if (first == text.size() || text[first] != '[')
        return QByteArray();
    QByteArray t = TrimBlanks(text);
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return QByteArray();
    QByteArray name = TrimBlanks(QByteArrayView(t).sliced(1, close - 1));
    if (name.isNull())
        name = QByteArray("");  // "[]" is a section header with an empty name
    return name;
}

bool IsBlank(const QByteArray& text)
{
    return TrimBlanks(text).isEmpty();
}

// Where a section sits among the lines. Only the first section of a name counts, and in it only
// the first key of a name: later duplicates are never looked at, as with the profile functions.
struct Location {
    qsizetype sectionLine = -1;  // the "[section]" line
    qsizetype sectionEnd = -1;   // the first line after the section
};

Location FindSection(const std::vector<Line>& lines, const QString& section)
{
    Location loc;
    const qsizetype count = static_cast<qsizetype>(lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray name = SectionName(lines[i].text);
        if (name.isNull())
            continue;
        if (loc.sectionLine >= 0) {
            loc.sectionEnd = i;
            return loc;
        }
        if (SameName(name, section))
            loc.sectionLine = i;
    }
    if (loc.sectionLine >= 0)
        loc.sectionEnd = count;
    return loc;
}

qsizetype FindKey(const std::vector<Line>& lines, const Location& loc, const QString& key)
{
    for (qsizetype i = loc.sectionLine + 1; i < loc.sectionEnd; ++i) {
        const QByteArray& text = lines[i].text;
        qsizetype eq = text.indexOf('=');
        if (eq < 0)
            continue;
        if (SameName(TrimmedView(QByteArrayView(text).first(eq)), key))
            return i;
    }
    return -1;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Writes the bytes through a temporary file that replaces the target only when complete.
bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;  // the temporary file is discarded; the target stays as it was
    return file.commit();
}

void StripBom(QByteArray* bytes)
{
    if (bytes->startsWith("\xEF\xBB\xBF"))
        bytes->remove(0, 3);
}

QByteArray DefaultConfigText()
{
    const QByteArray eol = "\r\n";
    QByteArray out = "[Set]" + eol;
    for (const SettingInfo& k : SettingTable()) {
        QByteArray key = k.name;
        // The default file has always carried this one line with a blank before "=".
        if (key == "DefaultShowHotKeyContent")
            key += ' ';
        out += key + '=' + k.fileValue + eol;
    }
    out += "[HotKey]" + eol;
    for (int n = 1; n <= 12; ++n) {
        const QByteArray num = QByteArray::number(n);
        const QByteArray keyText = n < 12 ? "F" + num : "Ctrl + F12";
        out += "K" + num + "=" + keyText + eol;
        out += "K" + num + "KeyCode=" + QByteArray::number(111 + n) + eol;
        out += "k" + num + "ModKeyCode=" + (n < 12 ? "0" : "2") + eol;
        out += "K" + num + "SendContent=" + eol;
        out += "K" + num + "CaptionDescFlag=0" + eol;
    }
    return out;
}

}  // namespace

void SetIniPath(const QString& fileName)
{
    g_IniPath = JoinProgramPath(ProgramFolder(), fileName);
}

namespace {

// The file's lines as the reads look them up; `read` false: the file could not be read.
struct ReadFile {
    bool read = false;
    std::vector<Line> lines;
};

ReadFile ReadForLookUp(const QString& path)
{
    ReadFile f;
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes))
        return f;
    f.read = true;
    StripBom(&bytes);
    f.lines = SplitLines(bytes);
    return f;
}

// The reading an IniReadBatch keeps: the file it was taken from and what was read.
struct BatchReading {
    int depth = 0;
    bool taken = false;
    QString path;
    ReadFile file;
};
BatchReading& Batch()
{
    static BatchReading batch;
    return batch;
}

// A write changes the file: a batch reads it again at its next read.
void ForgetBatchReading()
{
    Batch().taken = false;
    Batch().file = {};
}

}  // namespace

IniReadBatch::IniReadBatch()
{
    ++Batch().depth;
}

IniReadBatch::~IniReadBatch()
{
    if (--Batch().depth == 0)
        ForgetBatchReading();
}

QString ReadIni(const QString& section, const QString& key, const QString& defaultValue)
{
    QByteArray result = defaultValue.toUtf8();
    if (!g_IniPath.isEmpty()) {
        BatchReading& batch = Batch();
        ReadFile own;
        const ReadFile* file = &own;
        if (batch.depth > 0) {
            if (!batch.taken || batch.path != g_IniPath) {
                batch.file = ReadForLookUp(g_IniPath);
                batch.path = g_IniPath;
                batch.taken = true;
            }
            file = &batch.file;
        } else {
            own = ReadForLookUp(g_IniPath);
        }
        if (file->read) {
            const Location loc = FindSection(file->lines, section);
            if (loc.sectionLine >= 0) {
                const qsizetype keyLine = FindKey(file->lines, loc, key);
                if (keyLine >= 0) {
                    const QByteArray& text = file->lines[keyLine].text;
                    result = TrimBlanks(QByteArrayView(text).sliced(text.indexOf('=') + 1));
                }
            }
        }
    }
    return CutToLimit(result);
}

namespace {

// The file as the writer edits it: its lines, its byte-order mark and the line end it uses.
struct IniText {
    QByteArray bom;
    QByteArray original;  // the bytes after the mark, as read
    std::vector<Line> lines;
    QByteArray eol = "\r\n";
};

IniText ParseIniText(QByteArray bytes)
{
    IniText t;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    t.original = bytes;
    t.lines = SplitLines(bytes);
    for (const Line& line : t.lines) {
        if (!line.end.isEmpty()) {
            t.eol = line.end;
            break;
        }
    }
    return t;
}

// Replaces the key's value in place (keeping the line's own key spelling), or appends the key
// to the end of its section, or the section to the end of the text.
void SetKey(IniText& t, const QString& section, const QString& key, const QString& value)
{
    // A line break inside a value would end the line early and turn the rest into keys or
    // sections of their own; the format has no way to hold one, so it becomes a blank.
    QByteArray valueBytes = value.toUtf8();
    valueBytes.replace('\r', ' ').replace('\n', ' ');
    std::vector<Line>& lines = t.lines;
    const QByteArray newEntry = key.toUtf8() + '=' + valueBytes;

    const Location loc = FindSection(lines, section);
    if (loc.sectionLine < 0) {
        if (!lines.empty() && lines.back().end.isEmpty())
            lines.back().end = t.eol;
        lines.push_back({'[' + section.toUtf8() + ']', t.eol});
        lines.push_back({newEntry, t.eol});
    } else if (qsizetype keyLine = FindKey(lines, loc, key); keyLine >= 0) {
        // Keep the line's own spelling up to and including "=", replace only the value.
        QByteArray& text = lines[keyLine].text;
        text = text.left(text.indexOf('=') + 1) + valueBytes;
    } else {
        // After the section's last non-blank line, so blank lines before the next section stay.
        qsizetype at = loc.sectionEnd;
        while (at - 1 > loc.sectionLine && IsBlank(lines[at - 1].text))
            --at;
        if (lines[at - 1].end.isEmpty())
            lines[at - 1].end = t.eol;
        lines.insert(lines.begin() + at, Line{newEntry, t.eol});
    }
}

// A file whose write permissions are all off was marked read-only by its user: it is left as it
// is, whoever runs the program.
bool MarkedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    constexpr QFileDevice::Permissions kWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && info.isFile() && !(info.permissions() & kWrite);
}

}  // namespace

bool WriteIniKeys(const QString& section, const QList<std::pair<QString, QString>>& keys, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法写入配置文件%1：%2").arg(g_IniPath, why);
        return false;
    };
    if (g_IniPath.isEmpty())
        return fail(QStringLiteral("未设置路径"));
    ForgetBatchReading();
    const bool exists = QFileInfo::exists(g_IniPath);
    QByteArray bytes;
    if (exists && !ReadWholeFile(g_IniPath, &bytes))
        return fail(QStringLiteral("文件无法读取"));  // present but unreadable: keep it as it is
    if (MarkedReadOnly(g_IniPath))
        return fail(QStringLiteral("文件为只读"));

    IniText t = ParseIniText(bytes);
    for (const auto& [key, value] : keys)
        SetKey(t, section, key, value);
    QByteArray out = t.bom;
    for (const Line& line : t.lines)
        out += line.text + line.end;
    if (exists && out == t.bom + t.original)
        return true;  // nothing changes
    QSaveFile file(g_IniPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(FileErrorText(file));
    if (file.write(out) != out.size())
        return fail(FileErrorText(file));  // the temporary file is discarded; the target stays as it was
    if (!file.commit())
        return fail(FileErrorText(file));
    return true;
}

void WriteIni(const QString& section, const QString& key, const QString& value)
{
    if (g_IniPath.isEmpty())
        return;
    WriteIniKeys(section, {{key, value}});
}

void WriteDefaultConfig(const QString& fileName)
{
    const QString path = JoinProgramPath(ProgramFolder(), fileName);
    // FileExists does not see hidden entries; whatever is there already is never replaced.
    if (FileExists(path) || QFileInfo::exists(path))
        return;
    WriteWholeFile(path, DefaultConfigText());
}
