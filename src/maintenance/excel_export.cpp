#include "maintenance/excel_export.h"

#include <QDateTime>
#include <QVariant>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

#include "app/chosen_file_rules.h"
#include "app/file_error_text.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/on_demand_library.h"
#include "app/typed_settings.h"
#include "chat/text_trim.h"
#include "maintenance/excel_progress.h"
#include "platform/desktop.h"
#include "ui/common/services.h"
#include "ui/common/window_utils.h"

namespace {

// The error number of a failure of the workbook writer or of the file (the writer's own error
// codes follow it).
constexpr int kWorkbookWriteError = 2000;

struct WriteFailure {
    int number;
    QString description;
};

// A failure of the system on the workbook's file, as every file operation reports its cause,
// naming the file the user chose.
WriteFailure FileFailure(int systemError, const QString& path)
{
    return {FileErrorNumber(systemError), FileErrorDescription(systemError, path)};
}

// The functions of the workbook writer this export calls. The library is opened at the first
// export: most starts of the program never write a workbook.
struct WorkbookWriter {
    decltype(&lxw_strerror) errorText = nullptr;
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
};

// The writer's functions, nullptr when the library or one of them is missing.
const WorkbookWriter* Writer()
{
    static const std::optional<WorkbookWriter> writer = []() -> std::optional<WorkbookWriter> {
        static OnDemandLibrary library(QStringLiteral(QV_XLSXWRITER_SONAME));
        WorkbookWriter w;
        w.errorText = library.resolve<decltype(w.errorText)>("lxw_strerror");
        w.workbookNew = library.resolve<decltype(w.workbookNew)>("workbook_new");
        w.addFormat = library.resolve<decltype(w.addFormat)>("workbook_add_format");
        w.addWorksheet = library.resolve<decltype(w.addWorksheet)>("workbook_add_worksheet");
        w.close = library.resolve<decltype(w.close)>("workbook_close");
        w.setBold = library.resolve<decltype(w.setBold)>("format_set_bold");
        w.setAlign = library.resolve<decltype(w.setAlign)>("format_set_align");
        w.setNumFormat = library.resolve<decltype(w.setNumFormat)>("format_set_num_format");
        w.writeString = library.resolve<decltype(w.writeString)>("worksheet_write_string");
        w.setColumn = library.resolve<decltype(w.setColumn)>("worksheet_set_column");
        if (!w.errorText || !w.workbookNew || !w.addFormat || !w.addWorksheet || !w.close || !w.setBold ||
            !w.setAlign || !w.setNumFormat || !w.writeString || !w.setColumn)
            return std::nullopt;
        return w;
    }();
    return writer ? &*writer : nullptr;
}

QString NoWorkbookWriterText();

// The writer, or the failure that names its absence.
const WorkbookWriter& Lxw()
{
    const WorkbookWriter* w = Writer();
    if (!w)
        throw WriteFailure{kWorkbookWriteError, NoWorkbookWriterText()};
    return *w;
}

void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw WriteFailure{kWorkbookWriteError + int(error), QString::fromUtf8(Lxw().errorText(error))};
}

// The workbook being written; closed (and its memory freed) on every way out.
class Workbook {
public:
    explicit Workbook(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_book = Lxw().workbookNew(m_path.constData());
        if (!m_book)
            throw WriteFailure{kWorkbookWriteError, QStringLiteral("无法创建Excel文件")};
        m_header = Lxw().addFormat(m_book);
        Lxw().setBold(m_header);
        m_data = Lxw().addFormat(m_book);
        Lxw().setAlign(m_data, LXW_ALIGN_LEFT);
        m_textData = Lxw().addFormat(m_book);
        Lxw().setAlign(m_textData, LXW_ALIGN_LEFT);
        Lxw().setNumFormat(m_textData, "@");
    }
    ~Workbook()
    {
        if (m_book)
            Lxw().close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* AddSheet(const QString& name)
    {
        lxw_worksheet* sheet = Lxw().addWorksheet(m_book, name.toUtf8().constData());
        if (!sheet)
            throw WriteFailure{kWorkbookWriteError, QStringLiteral("无法添加工作表：") + name};
        return sheet;
    }
    // Writes the file (named `shownPath` in a message); the workbook is gone afterwards. A failure
    // of the file itself (the writer keeps the system's error in errno for these) is described as
    // every other file error is.
    void Close(const QString& shownPath)
    {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        errno = 0;
        const lxw_error error = Lxw().close(book);
        const int systemError = errno;
        const bool fileFailed = error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_CREATING_XLSX_FILE ||
                                error == LXW_ERROR_CREATING_TMPFILE;
        if (fileFailed && systemError != 0)
            throw FileFailure(systemError, shownPath);
        Check(error);
    }

    lxw_format* m_header = nullptr;
    lxw_format* m_data = nullptr;
    lxw_format* m_textData = nullptr;

private:
    QByteArray m_path;
    lxw_workbook* m_book = nullptr;
};

// The text a cell receives, as the writer is handed it: "" for Null, else the value's text
// without leading and trailing spaces, in the format's escapes where the writer sets none, and cut
// to what a cell holds.
//
// The writer escapes control characters and CR as "_xHHHH_" but not letters of the text that read
// as such an escape: "_x0041_" would come back as "A". Their "_" gets the format's own escape
// ("_x005F_"), so every reader that decodes escapes gets the text back. U+FFFE and U+FFFF, which
// XML cannot carry, are written as their escapes too. The writer refuses a text longer than a cell
// holds, escapes included, so the cut comes after escaping: at a character's edge, never inside an
// escape or between the halves of a surrogate pair; what is kept reads back as the text's start.
QString CellText(const QVariant& value, bool* cut)
{
    *cut = false;
    if (value.isNull())
        return QString();
    QString text = TrimSpaces(value.toString());
    // Nearly every text: short enough, with nothing to escape.
    if (text.size() <= kExcelCellMaxChars && !text.contains(u"_x") && !text.contains(QChar(0xFFFE)) &&
        !text.contains(QChar(0xFFFF)))
        return text;
    auto isHex = [](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f');
    };
    auto literalEscapeAt = [&](qsizetype i) {
        return text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) &&
               isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
    };
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), kExcelCellMaxChars));
    for (qsizetype i = 0; i < text.size();) {
        QStringView piece;  // the escaped form of the character (or surrogate pair) at i
        qsizetype length = 1;
        const QChar ch = text[i];
        if (ch == u'\uFFFE')
            piece = u"_xFFFE_";
        else if (ch == u'\uFFFF')
            piece = u"_xFFFF_";
        else if (literalEscapeAt(i))
            piece = u"_x005F_";  // in place of this "_"; the rest follows as it is
        else {
            if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            piece = QStringView(text).mid(i, length);
        }
        if (out.size() + piece.size() > kExcelCellMaxChars) {
            *cut = true;
            break;
        }
        out += piece;
        i += length;
    }
    return out;
}

// A value of the sort column as SQLite's ORDER BY compares it: Null < numbers (by value) < text
// (byte by byte in UTF-8) < blobs.
struct SortKey {
    int cls = 0;  // 0 Null, 1 number, 2 text, 3 blob
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    static SortKey Of(const QVariant& v)
    {
        SortKey k;
        if (v.isNull())
            return k;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            k.cls = 1;
            k.integer = v.toLongLong();
            break;
        case QMetaType::Double:
            k.cls = 1;
            k.isInteger = false;
            k.real = v.toDouble();
            break;
        case QMetaType::QByteArray:
            k.cls = 3;
            k.bytes = v.toByteArray();
            break;
        default:
            k.cls = 2;
            k.bytes = v.toString().toUtf8();
            break;
        }
        return k;
    }
    friend bool operator<(const SortKey& a, const SortKey& b)
    {
        if (a.cls != b.cls)
            return a.cls < b.cls;
        if (a.cls == 1) {
            if (a.isInteger && b.isInteger)
                return a.integer < b.integer;
            const long double x = a.isInteger ? (long double)a.integer : a.real;
            const long double y = b.isInteger ? (long double)b.integer : b.real;
            return x < y;
        }
        return a.bytes < b.bytes;
    }
};

// Rows a part of the export's reads takes: each part is a read of its own, so that another
// workstation's commit waits for one part at the most, never for a whole sheet.
constexpr int kExportPartRows = 2000;

// The ids of the rows of `select` in the order of AppendOrderBy(..., "serialnum", order), read in
// parts by id (each a short read), the order made here: the sort column's values compared as
// SQLite compares them, rows of equal values in the order of their ids, as SQLite's sorter leaves
// the rows it reads in that order.
std::vector<qint64> OrderedIds(DbSession& db, const QString& select, ListOrder order)
{
    const QString key = order == ListOrder::LastUsedFirst ? QStringLiteral("usetime")
                        : order == ListOrder::Custom      ? QStringLiteral("serialnum")
                                                          : QString();
    const QString sql = QStringLiteral("select id%1 from (%2) where id>? order by id limit %3")
                            .arg(key.isEmpty() ? QString() : QStringLiteral(",") + key, select)
                            .arg(kExportPartRows);
    std::vector<qint64> ids;
    std::vector<SortKey> keys;
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        QSqlQuery q = db.exec(sql, {from});
        int read = 0;
        while (q.next()) {
            from = q.value(0).toLongLong();
            ids.push_back(from);
            if (!key.isEmpty())
                keys.push_back(SortKey::Of(q.value(1)));
            ++read;
        }
        q.finish();  // ends the part's read
        if (read < kExportPartRows)
            break;
    }
    if (order == ListOrder::IdDescending)
        std::reverse(ids.begin(), ids.end());
    if (key.isEmpty())
        return ids;
    std::vector<uint32_t> places(ids.size());
    for (uint32_t i = 0; i < places.size(); ++i)
        places[i] = i;
    const bool latestFirst = order == ListOrder::LastUsedFirst;
    std::stable_sort(places.begin(), places.end(), [&](uint32_t a, uint32_t b) {
        return latestFirst ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    std::vector<qint64> ordered;
    ordered.reserve(ids.size());
    for (uint32_t i : places)
        ordered.push_back(ids[i]);
    return ordered;
}

// The cells (`cells`, a select list over `select`) of the rows of these ids, in their order, read
// in parts (each a short read), handed to `take` one row at a time. A row gone since its id was
// read is left out.
void ForEachRowInParts(DbSession& db, const QString& cells, const QString& select, const std::vector<qint64>& ids,
                       const std::function<void(const std::vector<QVariant>&)>& take)
{
    for (size_t begin = 0; begin < ids.size(); begin += kExportPartRows) {
        const size_t end = std::min(ids.size(), begin + size_t(kExportPartRows));
        QVariantList part;
        QStringList marks;
        QHash<qint64, int> place;
        for (size_t i = begin; i < end; ++i) {
            part << ids[i];
            marks << QStringLiteral("?");
            place.insert(ids[i], int(i - begin));
        }
        // Each row keeps its place in the part, so that the part is written in the order of its ids.
        QSqlQuery q = db.exec(QStringLiteral("select %1,id from (%2) where id in (%3)")
                                  .arg(cells, select, marks.join(QLatin1Char(','))),
                              part);
        std::vector<std::vector<QVariant>> rows(end - begin);
        const int idColumn = q.record().count() - 1;
        while (q.next()) {
            std::vector<QVariant>& row = rows[size_t(place.value(q.value(idColumn).toLongLong()))];
            row.reserve(size_t(idColumn) + 1);
            for (int c = 0; c <= idColumn; ++c)
                row.push_back(q.value(c));
        }
        q.finish();  // ends the part's read
        for (std::vector<QVariant>& row : rows)
            if (!row.empty())
                take(row);
    }
}

void WriteSheet(Workbook& book, const ExcelSheetLayout& layout, ListOrder order, DbSession& db, ExcelProgress& progress,
                QList<ExcelCutCell>& cut)
{
    lxw_worksheet* sheet = book.AddSheet(layout.name);
    progress.SetStatus(layout.name);
    for (int c = 0; c < layout.columns.size(); ++c)
        Check(Lxw().writeString(sheet, 0, lxw_col_t(c), layout.columns[c].caption.toUtf8().constData(),
                                     book.m_header));

    progress.ShowProgress(0);
    // The columns the statement gives (a column it lacks leaves its cells empty).
    const QSqlRecord record =
        db.exec(QStringLiteral("select * from (") + layout.select + QStringLiteral(") limit 0")).record();
    QList<bool> present;
    QList<int> fields;  // each column's place in the rows, -1 when absent
    for (const ExcelColumn& column : layout.columns) {
        present.append(record.indexOf(column.field) >= 0);
        fields.append(present.last() ? int(present.count(true)) - 1 : -1);
    }
    // Read in parts, each a short read of its own: the order first (ids and the sort column), then
    // the cells of each part of it.
    const std::vector<qint64> ids = OrderedIds(db, layout.select, order);
    const qint64 total = qint64(ids.size());
    int row = 0;
    ForEachRowInParts(db, layout.Cells(present), layout.select, ids, [&](const std::vector<QVariant>& rows) {
        if (row == 0) {
            for (int c = 0; c < layout.columns.size(); ++c)
                Check(Lxw().setColumn(sheet, lxw_col_t(c), lxw_col_t(c), layout.columns[c].width, nullptr));
        }
        ++row;
        for (int c = 0; c < layout.columns.size(); ++c) {
            bool wasCut = false;
            const QString text = CellText(fields[c] >= 0 ? rows[size_t(fields[c])] : QVariant(), &wasCut);
            if (wasCut)
                cut.append({layout.name, row + 1, c + 1});
            Check(Lxw().writeString(sheet, lxw_row_t(row), lxw_col_t(c), text.toUtf8().constData(),
                                    layout.columns[c].textFormat ? book.m_textData : book.m_data));
        }
        progress.ShowProgress(ProgressPercent(row, total));
    });
    progress.HideProgress();
}

// The file the workbook is written into before it takes the chosen name: a new name beside the
// target, created with the rights every file of the program gets (read and write for all, less
// the umask; the writer keeps them when it fills the file), and removed unless kept.
class UnfinishedFile {
public:
    explicit UnfinishedFile(const QFileInfo& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = HiddenNameBeside(
                target.filePath(),
                QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0')));
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_name = name;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        m_error = errno;
    }
    ~UnfinishedFile()
    {
        if (!m_name.isEmpty() && !m_kept)
            ::unlink(QFile::encodeName(m_name).constData());
    }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    bool ok() const { return !m_name.isEmpty(); }
    // The system's error when the name could not be reserved.
    int error() const { return m_error; }
    const QString& fileName() const { return m_name; }
    void Keep() { m_kept = true; }

private:
    QString m_name;
    int m_error = 0;
    bool m_kept = false;
};

// Hides the bar on every way out.
struct ProgressRest {
    ExcelProgress& progress;
    ~ProgressRest() { progress.HideProgress(); }
};

}  // namespace

ExcelExportResult ExportExcelWorkbook(ExcelWorkbookKind kind, const QString& path, ListOrder order,
                                      ExcelProgress& progress)
{
    ExcelExportResult result;
    ProgressRest rest{progress};
    const QFileInfo target(path);
    try {
        // Reserves a unique name beside the target; removed unless renamed.
        UnfinishedFile temporary(target);
        if (!temporary.ok())
            throw FileFailure(temporary.error(), path);
        {
            Workbook book(temporary.fileName());
            std::optional<DbSession> db;
            for (const ExcelSheetLayout& layout : ExcelWorkbookLayout(kind)) {
                if (!db || db->kind() != layout.database) {
                    db.reset();
                    db.emplace(layout.database);
                }
                WriteSheet(book, layout, order, *db, progress, result.cut);
            }
            db.reset();
            book.Close(path);
        }
        if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
            throw FileFailure(errno, path);
        temporary.Keep();
    } catch (const NumberedError& e) {
        result.error = FormatErrorMessage(e.number(), e.description());
    } catch (const WriteFailure& e) {
        result.error = FormatErrorMessage(e.number, e.description);
    } catch (const std::exception& e) {
        result.error = FormatErrorMessage(kWorkbookWriteError, QString::fromUtf8(e.what()));
    }
    if (!result.ok())
        result.cut.clear();
    return result;
}

namespace {

// Why the cells were cut. The limit is on the cell's stored form, in which some characters take
// several (their escapes): a text shorter than the limit can be cut as well.
QString CutCellsLead()
{
    return QStringLiteral("以下单元格的内容按Excel的保存形式超过了%1个字符（部分字符保存为转义形式，占用更多字符），已截断：")
        .arg(kExcelCellMaxChars);
}

}  // namespace

QString CutCellsMessage(const QList<ExcelCutCell>& cut)
{
    if (cut.isEmpty())
        return QString();
    constexpr int kListed = 30;
    QStringList lines;
    lines << CutCellsLead();
    for (int i = 0; i < cut.size() && i < kListed; ++i)
        lines << QStringLiteral("%1第%2行第%3列").arg(cut[i].sheet).arg(cut[i].row).arg(cut[i].column);
    if (cut.size() > kListed)
        lines << QStringLiteral("共%1个单元格").arg(cut.size());
    return lines.join(QStringLiteral("\r\n"));
}

QString ProposedExportFileName(ExcelWorkbookKind kind, const QDateTime& now)
{
    const QString stem = kind == ExcelWorkbookKind::Full ? QStringLiteral("导出") : QStringLiteral("导出私人");
    return stem + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx");
}

qvui::FileDialogSetup ExportFileSetup(const QString& title, const QString& startFolder, const QString& fileName)
{
    qvui::FileDialogSetup setup;
    setup.save = true;
    setup.title = title;
    setup.filter = QStringLiteral("Excel文件(*.xlsx)");
    setup.startFolder = startFolder;
    setup.fileName = fileName;
    setup.defaultSuffix = QStringLiteral("xlsx");
    setup.kind = kWorkbookChooserKind;
    return setup;
}

namespace {

// The error text when no workbook writer is there (the program's message for a missing Excel).
QString NoWorkbookWriterText()
{
    return QStringLiteral("创建Excel对像错误，") + QStringLiteral("\r\n") + QStringLiteral("请检查Excel是否安装！");
}

bool g_exportRunning = false;

}  // namespace

bool RunExcelExportItem(const QString& item, const Services& services)
{
    ExcelWorkbookKind kind;
    QString title;
    if (item == QLatin1String("mnuManageExport")) {
        kind = ExcelWorkbookKind::Full;
        title = QStringLiteral("导出到Excel");
    } else if (item == QLatin1String("mnuAboutExportPer")) {
        kind = ExcelWorkbookKind::Private;
        title = QStringLiteral("导出Excel(私人)");
    } else {
        return false;
    }
    if (g_exportRunning)
        return true;  // one export at a time
    if (g_ExcelVersion == QLatin1String("error") || !Writer()) {
        ShowProgramMessage(NoWorkbookWriterText());
        return true;
    }
    QWidget* main = services.dataHost ? services.dataHost->MainWindow() : nullptr;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    if (!services.filePicker)
        return true;
    QString path = services.filePicker->ChooseFileAs(
        main, ExportFileSetup(title, folder, ProposedExportFileName(kind, QDateTime::currentDateTime())));
    if (path.isEmpty())
        return true;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");

    ExcelExportResult result;
    {
        struct Running {
            Running() { g_exportRunning = true; }
            ~Running() { g_exportRunning = false; }
        } running;
        MainWindowProgress progress(main);
        result = ExportExcelWorkbook(kind, path, services.config->Order(), progress);
    }
    if (!result.ok()) {
        ShowProgramMessage(result.error);
        return true;
    }
    if (!result.cut.isEmpty())
        ShowProgramMessage(CutCellsMessage(result.cut));
    if (!services.desktop || !services.desktop->OpenDocument(path))
        ShowProgramMessage(QStringLiteral("导出完成，文件保存在：") + QStringLiteral("\r\n") +
                           QDir::toNativeSeparators(path));
    return true;
}
