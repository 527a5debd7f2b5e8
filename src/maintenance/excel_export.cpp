#include "maintenance/excel_export.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <fcntl.h>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xlsxwriter.h>

#include "app/chosen_file_rules.h"
#include "app/file_error_text.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/on_demand_library.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "app/wait_aside.h"
#include "chat/text_trim.h"
#include "data/busy_wait.h"
#include "data/sqlite_error_text.h"
#include "maintenance/excel_progress.h"
#include "maintenance/frm_import_progress.h"
#include "platform/desktop.h"
#include "ui/common/services.h"
#include "ui/common/file_pickers.h"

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

// The files the export reads and how long it waits for another workstation's lock, taken on the
// thread that starts the export.

// A read-only connection of the export's own to one database file, made, used and closed on the
// thread that runs the export (a Qt SQL connection belongs to the thread that opened it).
class ExportConnection {
public:
    ExportConnection(DbKind kind, const ExcelExportFiles& files) : m_kind(kind)
    {
        static std::atomic<int> serial{0};
        m_name = QStringLiteral("qv_excel_export_%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(kind == DbKind::Shared ? files.shared : files.personal);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(files.busyMs));
        if (!db.open()) {
            const DbError error = DbErrorOf(db.lastError());
            Release();
            throw error;
        }
        // The program's own wait: SQLite's sleeps grow and miss a writer's short free moments.
        SetBusyWait(db, files.busyMs);
    }
    ~ExportConnection() { Release(); }
    ExportConnection(const ExportConnection&) = delete;
    ExportConnection& operator=(const ExportConnection&) = delete;

    DbKind kind() const { return m_kind; }
    // Each statement outside a transaction is a read of its own, which ends with the query.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbErrorOf(q.lastError(), sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            throw DbErrorOf(q.lastError(), sql);
        return q;
    }

private:
    void Release()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    DbKind m_kind;
    QString m_name;
};

// Thrown where the export notices that it was cancelled.
struct ExportCancelled {};

// The rows of one part of a worksheet's reading: few enough that each read ends within a small
// share of another workstation's busy wait, also at a million rows.
constexpr int kKeysPerPart = 5000;
constexpr int kRowsPerPart = 500;

void ThrowIfCancelled(const ExcelExportControl* control)
{
    if (control && control->cancelled.load(std::memory_order_relaxed))
        throw ExportCancelled{};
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

// A row of a worksheet: its id and the value the rows are ordered by.
struct RowKey {
    SortKey order;
    qint64 id;
};

// Every row's key, read by id in parts, then put in the Sort setting's order.
std::vector<RowKey> ReadKeys(ExportConnection& db, const ExcelSheetLayout& layout, ListOrder order,
                             const ExcelExportControl* control)
{
    std::vector<RowKey> keys;
    const QString sql = layout.KeysAfter(order, kKeysPerPart);
    qint64 after = std::numeric_limits<qint64>::min();
    for (int got = kKeysPerPart; got == kKeysPerPart;) {
        ThrowIfCancelled(control);
        got = 0;
        QSqlQuery q = db.exec(sql, {after});
        while (q.next()) {
            after = q.value(0).toLongLong();
            keys.push_back({SortKey::Of(q.value(1)), after});
            ++got;
        }
        if (q.lastError().isValid())
            throw DbErrorOf(q.lastError(), sql);
    }
    const bool descends = OrderDescends(order);
    std::stable_sort(keys.begin(), keys.end(), [descends](const RowKey& a, const RowKey& b) {
        return descends ? b.order < a.order : a.order < b.order;
    });
    return keys;
}

void WriteSheet(Workbook& book, const ExcelSheetLayout& layout, ListOrder order, ExportConnection& db,
                ExcelProgress& progress, QList<ExcelCutCell>& cut, ExcelExportControl* control)
{
    lxw_worksheet* sheet = book.AddSheet(layout.name);
    // The count shown under a sheet's name is that sheet's: it starts again before the name shows.
    if (control)
        control->rows.store(0);
    progress.SetStatus(layout.name);
    for (int c = 0; c < layout.columns.size(); ++c)
        Check(Lxw().writeString(sheet, 0, lxw_col_t(c), layout.columns[c].caption.toUtf8().constData(),
                                     book.m_header));

    progress.ShowProgress(0);
    // The columns the statement gives (a column it lacks leaves its cells empty).
    const QSqlRecord record =
        db.exec(QStringLiteral("select * from (") + layout.select + QStringLiteral(") limit 0")).record();
    QList<bool> present;
    QList<int> fields;  // each column's place in the rows after the id, -1 when absent
    for (const ExcelColumn& column : layout.columns) {
        present.append(record.indexOf(column.field) >= 0);
        fields.append(present.last() ? int(present.count(true)) : -1);
    }
    const std::vector<RowKey> keys = ReadKeys(db, layout, order, control);
    const qint64 total = qint64(keys.size());
    int row = 0;
    for (size_t at = 0; at < keys.size(); at += kRowsPerPart) {
        ThrowIfCancelled(control);
        const size_t end = std::min(keys.size(), at + kRowsPerPart);
        QVariantList ids;
        for (size_t i = at; i < end; ++i)
            ids << keys[i].id;
        // The part's rows by id; a row deleted since its key was read is left out.
        QHash<qint64, QVariantList> part;
        {
            const QString sql = layout.CellsOfIds(present, int(ids.size()));
            QSqlQuery q = db.exec(sql, ids);
            while (q.next()) {
                QVariantList cells;
                for (int f = 0; f <= int(present.count(true)); ++f)
                    cells << q.value(f);
                part.insert(q.value(0).toLongLong(), cells);
            }
            if (q.lastError().isValid())
                throw DbErrorOf(q.lastError(), sql);
        }
        for (size_t i = at; i < end; ++i) {
            const auto found = part.constFind(keys[i].id);
            if (found == part.constEnd())
                continue;
            ThrowIfCancelled(control);
            if (row == 0) {
                for (int c = 0; c < layout.columns.size(); ++c)
                    Check(Lxw().setColumn(sheet, lxw_col_t(c), lxw_col_t(c), layout.columns[c].width, nullptr));
            }
            ++row;
            for (int c = 0; c < layout.columns.size(); ++c) {
                bool wasCut = false;
                const QString text = CellText(fields[c] >= 0 ? found->at(fields[c]) : QVariant(), &wasCut);
                if (wasCut)
                    cut.append({layout.name, row + 1, c + 1});
                Check(Lxw().writeString(sheet, lxw_row_t(row), lxw_col_t(c), text.toUtf8().constData(),
                                        layout.columns[c].textFormat ? book.m_textData : book.m_data));
            }
            if (control)
                control->rows.fetch_add(1, std::memory_order_relaxed);
            progress.ShowProgress(ProgressPercent(row, total));
        }
    }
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

ExcelExportFiles::ExcelExportFiles()
    : shared(DbPath(DbKind::Shared)), personal(DbPath(DbKind::Personal)), busyMs(CurrentDbBusyTimeouts().atWorkMs)
{
}

ExcelExportResult ExportExcelWorkbook(ExcelWorkbookKind kind, const QString& path, ListOrder order,
                                      ExcelProgress& progress, ExcelExportControl* control, const ExcelExportFiles& files)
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
            std::optional<ExportConnection> db;
            for (const ExcelSheetLayout& layout : ExcelWorkbookLayout(kind)) {
                if (!db || db->kind() != layout.database) {
                    db.reset();
                    db.emplace(layout.database, files);
                }
                WriteSheet(book, layout, order, *db, progress, result.cut, control);
            }
            db.reset();
            book.Close(path);
        }
        if (control && control->cancelled)
            throw ExportCancelled{};
        if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
            throw FileFailure(errno, path);
        temporary.Keep();
    } catch (const WriteFailure& e) {
        result.error = FormatErrorMessage(e.number, e.description);
    } catch (const ExportCancelled&) {
        result.cancelled = true;
    } catch (...) {
        result.error = CaughtErrorText(std::current_exception());
    }
    if (!result.ok())
        result.cut.clear();
    return result;
}

namespace {

// The progress the export's thread reports, kept for the window's thread to show.
class ProgressAcross : public ExcelProgress {
public:
    void SetStatus(const QString& text) override
    {
        const std::lock_guard lock(m_mutex);
        m_status = text;
        m_statusChanged = true;
    }
    void ShowProgress(int percent) override
    {
        const std::lock_guard lock(m_mutex);
        m_percent = percent;
    }
    void HideProgress() override
    {
        const std::lock_guard lock(m_mutex);
        m_percent = -1;
    }
    // Hands what changed since the last call to `shown`.
    void Pass(ExcelProgress& shown)
    {
        QString status;
        bool statusChanged;
        int percent;
        {
            const std::lock_guard lock(m_mutex);
            status = m_status;
            statusChanged = std::exchange(m_statusChanged, false);
            percent = m_percent;
        }
        if (statusChanged)
            shown.SetStatus(status);
        if (percent == m_shownPercent)
            return;
        m_shownPercent = percent;
        if (percent < 0)
            shown.HideProgress();
        else
            shown.ShowProgress(percent);
    }

private:
    std::mutex m_mutex;
    QString m_status;
    bool m_statusChanged = false;
    int m_percent = -1;     // -1: hidden
    int m_shownPercent = -1;  // the window's thread's own
};

}  // namespace

ExcelExportResult ExportExcelWorkbookAside(ExcelWorkbookKind kind, const QString& path, ListOrder order,
                                           ExcelProgress& progress, ExcelExportControl& control,
                                           const std::function<void(qint64)>& rowsShown)
{
    const ExcelExportFiles files;
    ProgressAcross across;
    qint64 rowsPassed = -1;
    auto pass = [&] {
        across.Pass(progress);
        const qint64 rows = control.rows.load();
        if (rowsShown && rows != rowsPassed)
            rowsShown(rows);
        rowsPassed = rows;
    };
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, Guarded(pass));
    tick.start();
    // The user's input is handled meanwhile (the progress window's cancel). Should the program be
    // told to quit, the export is cancelled and waited for.
    const ExcelExportResult result =
        WaitAside([&] { return ExportExcelWorkbook(kind, path, order, across, &control, files); },
                  AsideWait().LettingInput().Stopping([&control] { control.cancelled = true; }));
    pass();
    progress.HideProgress();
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
        // The export runs aside while the windows answer: the modal progress window shows the
        // sheet and the records written, and its 取消 ends the export, which leaves no file.
        // A dialog is open: the main window neither hides at the screen edge nor rebuilds its bars.
        const SubWindowOpen subWindow(services.run);
        MainWindowProgress mainProgress(main);
        frmImportProgress window(services, title, main);
        ShownProgress progress(mainProgress, window);
        ExcelExportControl control;
        QObject::connect(&window, &QDialog::rejected, &window, Guarded([&control] { control.cancelled = true; }));
        window.show();
        result = ExportExcelWorkbookAside(kind, path, services.config->Order(), progress, control,
                                          [&window](qint64 rows) { window.SetRows(rows); });
        window.hide();
        mainProgress.Rest();
    }
    if (result.cancelled)
        return true;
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
