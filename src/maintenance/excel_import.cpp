#include "maintenance/excel_import.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <utility>

#include "app/messages.h"
#include "app/wait_aside.h"
#include "chat/text_trim.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "data/pylib.h"
#include "maintenance/excel_progress.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The worksheets of the full workbook, in order; the private workbook holds the last two.
enum class ImportSheet {
    Knowledge,
    Affairs,
    Express,
    Simple,
    Tools,
    Personal
};

ImportSheet SheetAt(ExcelWorkbookKind kind, int index)
{
    return ImportSheet(kind == ExcelWorkbookKind::Full ? index : index + int(ImportSheet::Tools));
}

// ---- check pass --------------------------------------------------------------------------------

// A column that must not be empty and not longer than `limit` characters.
struct CheckRule {
    int column;
    const char16_t* emptyMessage;
    int limit;
    const char16_t* longMessage;
};

const QList<CheckRule>& RulesOf(ImportSheet sheet)
{
    static const QList<CheckRule> knowledge{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,描述不能为空!", 1000, u"行,描述不能大于1000个字符!"},
        {3, u"行,小类名称不能为空!", 30, u"行,小类名称不能大于30个字符!"},
        {4, u"行,大类名称不能为空!", 20, u"行,大类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> affairs{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,描述不能为空!", 2000, u"行,描述不能大于2000个字符!"},
    };
    static const QList<CheckRule> express{
        {1, u"行,快递名称不能为空!", 20, u"行,快递名称不能大于20个字符!"},
        {2, u"行,网址不能为空!", 200, u"行,网址不能大于200个字符!"},
    };
    static const QList<CheckRule> simple{
        {1, u"行,内容不能为空!", 150, u"行,简洁内容不能大于150个字符!"},
        {2, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> tools{
        {1, u"行,工具名称不能为空!", 30, u"行,工具名称不能大于30个字符!"},
        {2, u"行,工具路径不能为空!", 250, u"行,工具路径不能大于250个字符!"},
        {4, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> personal{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,内容不能为空!", 1000, u"行,内容不能大于1000个字符!"},
        {3, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    switch (sheet) {
    case ImportSheet::Knowledge: return knowledge;
    case ImportSheet::Affairs: return affairs;
    case ImportSheet::Express: return express;
    case ImportSheet::Simple: return simple;
    case ImportSheet::Tools: return tools;
    case ImportSheet::Personal: break;
    }
    return personal;
}

// ---- import pass -------------------------------------------------------------------------------

// A name as the database compares names (COLLATE NOCASE): letters A-Z as a-z, all else as it is.
QString NameKey(const QString& name)
{
    QString key = name;
    for (QChar& ch : key)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return key;
}

// The ids of the stored rows of one table (or of one part of it) by name, within a scope (the
// big category of a small one, else 0): what "select id from <table> where name=?" finds, the
// first row when several share a name. Loaded once per worksheet inside the import's transaction
// and kept up to date with the rows the pass adds, so a worksheet of many rows does not search
// the table once per row. The names are kept one after another in large blocks, not each in an
// allocation of its own: a million small allocations, freed, leave the allocator a heap of small
// pieces to sort out at the next large request, which the window's thread makes while it paints.
class NameIds {
public:
    // `sql` selects id, name and, for a scoped table, the scope, ordered by id.
    void Load(OwnWriteTransaction& db, const QString& sql, const QVariantList& params = {}, bool scoped = false)
    {
        db.forEachRow(sql, params, [&](const QVariantList& row) {
            Add(row.value(1).toString(), row.value(0).toLongLong(), scoped ? row.value(2).toLongLong() : 0);
        });
    }
    // The id, or std::nullopt when no row has the name.
    std::optional<qint64> Find(const QString& name, qint64 scope = 0) const
    {
        const QString key = NameKey(name);
        const auto it = m_ids.constFind({scope, QStringView(key)});
        if (it == m_ids.constEnd())
            return std::nullopt;
        return *it;
    }
    // Room for `more` names besides those held: growing the table moves every name held, which
    // for a worksheet of many rows would hold the window at one row for far longer than the rest.
    void Reserve(qsizetype more) { m_ids.reserve(m_ids.size() + more); }
    // The first id of a name stays: a later row of the same name is never found by it.
    void Add(const QString& name, qint64 id, qint64 scope = 0)
    {
        const QString key = NameKey(name);
        if (!m_ids.contains({scope, QStringView(key)}))
            m_ids.insert({scope, Kept(key)}, id);
    }

private:
    static constexpr qsizetype kBlockChars = 256 * 1024;

    // The key copied into the blocks, which never move.
    QStringView Kept(const QString& key)
    {
        if (m_blocks.empty() || kBlockChars - m_blockUsed < key.size()) {
            m_blocks.push_back(std::make_unique<char16_t[]>(size_t(std::max(kBlockChars, key.size()))));
            m_blockUsed = 0;
        }
        char16_t* at = m_blocks.back().get() + m_blockUsed;
        std::copy_n(key.utf16(), key.size(), at);
        m_blockUsed += key.size();
        return QStringView(at, key.size());
    }

    QHash<std::pair<qint64, QStringView>, qint64> m_ids;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_blockUsed = 0;  // of the last block
};

// The trimmed text of column `column` (1-based) of a row's cells.
QString CellOf(const QStringList& cells, int column)
{
    return column >= 1 && column <= cells.size() ? TrimSpaces(cells[column - 1]) : QString();
}

// Adds the rows of one worksheet: the names stored so far are loaded when it starts, and each
// row is stored unless its name is there already.
class SheetImporter {
public:
    // `rows`: how many rows the worksheet holds below its header row; `file`: the database of
    // its tables, open on `db` (its own file or the one attached).
    SheetImporter(ImportSheet kind, OwnWriteTransaction& db, DbKind file, const ExcelImportContext& context, int rows)
        : m_kind(kind), m_db(db), m_file(file), m_context(context)
    {
        // "select id, name<more> from <table><where> order by id" on the worksheet's file.
        auto select = [&](const char* table, const char* more = "", const char* where = "") {
            return QStringLiteral("select id, name%1 from %2.%3%4 order by id")
                .arg(QLatin1String(more), m_db.schemaName(m_file), QLatin1String(table), QLatin1String(where));
        };
        switch (kind) {
        case ImportSheet::Knowledge:
            m_names.Load(m_db, select("knowledge"));
            m_categories.Load(m_db, select("type", "", " where itemid=2"));
            m_smalls.Load(m_db, select("goods", ", typeid"), {}, true);
            break;
        case ImportSheet::Affairs:
        case ImportSheet::Express:
            m_names.Load(m_db, select("type", "", " where itemid=?"), {kind == ImportSheet::Affairs ? 3 : 4});
            break;
        case ImportSheet::Simple:
            m_names.Load(m_db, select("simple"));
            m_categories.Load(m_db, select("simpletype"));
            break;
        case ImportSheet::Tools:
            m_names.Load(m_db, select("tools"));
            m_categories.Load(m_db, select("toolstype"));
            break;
        case ImportSheet::Personal:
            m_names.Load(m_db, select("personal"));
            m_categories.Load(m_db, select("personaltype"));
            break;
        }
        m_names.Reserve(qMax(rows, 0));
    }

    // Stores the row unless its name is stored; true when it was added.
    bool ImportRow(const QStringList& cells)
    {
        const QString name = CellOf(cells, 1);
        if (m_names.Find(name))
            return false;
        switch (m_kind) {
        case ImportSheet::Knowledge: m_names.Add(name, Knowledge(name, cells)); break;
        case ImportSheet::Affairs: m_names.Add(name, Link(name, cells, 3)); break;
        case ImportSheet::Express: m_names.Add(name, Link(name, cells, 4)); break;
        case ImportSheet::Simple: {
            const qint64 type = Category(QStringLiteral("simpletype"), CellOf(cells, 2));
            m_names.Add(name, Insert(QStringLiteral("simple"),
                                             {{"name", name}, {"pycode", Pinyin(name)}, {"typeid", type}}));
            break;
        }
        case ImportSheet::Tools: {
            const qint64 type = Category(QStringLiteral("toolstype"), CellOf(cells, 4));
            m_names.Add(name, Insert(QStringLiteral("tools"), {{"name", name},
                                                                       {"path", CellOf(cells, 2)},
                                                                       {"tooldesc", CellOf(cells, 3)},
                                                                       {"pycode", Pinyin(name)},
                                                                       {"type", 0},
                                                                       {"typeid", type}}));
            break;
        }
        case ImportSheet::Personal: {
            const qint64 type =
                Category(QStringLiteral("personaltype"), CellOf(cells, 3), {{"username", m_context.userName}});
            m_names.Add(name, Insert(QStringLiteral("personal"), {{"name", name},
                                                                          {"description", CellOf(cells, 2)},
                                                                          {"pycode", Pinyin(name)},
                                                                          {"typeid", type},
                                                                          {"username", m_context.userName}}));
            break;
        }
        }
        return true;
    }

private:
    QString Pinyin(const QString& name) const { return m_context.pinyin.getPYEx(name); }
    qint64 Insert(const QString& table, const DbValues& values) { return m_db.insertRow(m_file, table, values); }

    // The id of the named category, added (with `values` besides its name) when there is none.
    qint64 Category(const QString& table, const QString& name, DbValues values = {})
    {
        if (const std::optional<qint64> id = m_categories.Find(name))
            return *id;
        values.prepend({QStringLiteral("name"), name});
        const qint64 id = Insert(table, values);
        m_categories.Add(name, id);
        return id;
    }

    qint64 Knowledge(const QString& title, const QStringList& cells)
    {
        const QString smallName = CellOf(cells, 3);
        const QString bigName = CellOf(cells, 4);
        std::optional<qint64> big = m_categories.Find(bigName);
        std::optional<qint64> small;
        if (!big) {
            // A new big category always gets its own new small category.
            big = Insert(QStringLiteral("type"), {{"name", bigName}, {"itemid", 2}});
            m_categories.Add(bigName, *big);
        } else {
            small = m_smalls.Find(smallName, *big);
        }
        if (!small) {
            small = Insert(QStringLiteral("goods"), {{"name", smallName}, {"typeid", *big}});
            m_smalls.Add(smallName, *small, *big);
        }
        return Insert(QStringLiteral("knowledge"), {{"name", title},
                                                            {"description", CellOf(cells, 2)},
                                                            {"typeid", *big},
                                                            {"goodsid", *small},
                                                            {"pycode", Pinyin(title)}});
    }

    // Company affairs (item 3: title, description, address) and courier links (item 4: name,
    // address); the flag tells whether there is an address.
    qint64 Link(const QString& name, const QStringList& cells, int itemId)
    {
        const bool affair = itemId == 3;
        const QString url = CellOf(cells, affair ? 3 : 2);
        DbValues values{{"name", name}};
        if (affair)
            values.append({"description", CellOf(cells, 2)});
        values.append({{"url", url}, {"flag", url.isEmpty() ? 0 : 1}, {"pycode", Pinyin(name)}, {"itemid", itemId}});
        return Insert(QStringLiteral("type"), values);
    }

    ImportSheet m_kind;
    OwnWriteTransaction& m_db;
    DbKind m_file;
    const ExcelImportContext& m_context;
    NameIds m_names;       // the rows of the worksheet's own table
    NameIds m_categories;  // its categories (the big ones for knowledge items)
    NameIds m_smalls;      // the small categories of knowledge items, by big category
};

int& CountOf(ExcelImportCounts& counts, ImportSheet sheet)
{
    switch (sheet) {
    case ImportSheet::Knowledge: return counts.knowledge;
    case ImportSheet::Affairs: return counts.affairs;
    case ImportSheet::Express: return counts.express;
    case ImportSheet::Simple: return counts.simple;
    case ImportSheet::Tools: return counts.tools;
    case ImportSheet::Personal: break;
    }
    return counts.personal;
}

QString DatabaseName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("共享数据库") : QStringLiteral("私人数据库");
}

// After a failure: for each database the variant writes, whether its rows were stored.
QString DatabaseStateLines(ExcelWorkbookKind kind, const QList<DbKind>& committed)
{
    QStringList lines;
    QList<DbKind> databases;
    for (const ExcelSheetLayout& sheet : ExcelWorkbookLayout(kind))
        if (!databases.contains(sheet.database))
            databases << sheet.database;
    for (DbKind db : databases)
        lines << (committed.contains(db) ? DatabaseName(db) + QStringLiteral("已导入。")
                                         : DatabaseName(db) + QStringLiteral("未导入任何内容。"));
    return lines.join(kLineEnd);
}

// Hides the bar on every way out.
struct ProgressRest {
    ExcelProgress& progress;
    ~ProgressRest() { progress.HideProgress(); }
};

// The fault lines of one row, in rule order.
QStringList RowFaults(ExcelWorkbookKind kind, int sheet, int row, const QStringList& cells)
{
    QStringList faults;
    const QString label = ExcelWorkbookLayout(kind)[sheet].name + QStringLiteral("第");
    for (const CheckRule& rule : RulesOf(SheetAt(kind, sheet))) {
        const QString text = CellOf(cells, rule.column);
        const char16_t* message = nullptr;
        if (text.isEmpty())
            message = rule.emptyMessage;
        else if (text.size() > rule.limit)
            message = rule.longMessage;
        if (message)
            faults << label + QString::number(row) + QString::fromUtf16(message);
    }
    return faults;
}

// The report of the first fault lines of `total`.
QString FaultReport(const QStringList& lines, qint64 total)
{
    if (total <= kImportReportLines)
        return lines.join(kLineEnd);
    return lines.mid(0, kImportReportLines).join(kLineEnd) + kLineEnd +
           QStringLiteral("……共%1处错误，以上是前%2处。").arg(total).arg(kImportReportLines);
}

// Feeds a workbook held in memory to a sink, every row of each worksheet.
void FeedBook(const WorkbookTexts& book, int sheets, WorkbookRowSink& sink)
{
    sink.Book(int(book.sheets.size()));
    for (int i = 0; i < book.sheets.size() && i < sheets; ++i) {
        const SheetTexts& sheet = book.sheets[i];
        sink.SheetStart(i, sheet.name);
        for (int row = 1; row <= sheet.RowCount(); ++row)
            sink.Row(row, sheet.rows[row - 1]);
        sink.SheetEnd(sheet.RowCount());
    }
}

// The thread the import's writes run on: it takes the steps it is handed one after another, in
// the order they were handed over, while the window's thread goes on reading the workbook and
// answering. It is never joined: once told to quit it ends by itself after its last step (a
// thread that ends tidies the memory it used, which after a large worksheet takes longer than
// the window may wait).
class WriteThread {
public:
    WriteThread() : m_state(std::make_shared<State>())
    {
        std::thread([state = m_state] { Serve(*state); }).detach();
    }
    ~WriteThread()
    {
        {
            const std::lock_guard hold(m_state->lock);
            m_state->quit = true;
        }
        m_state->changed.notify_all();
    }
    WriteThread(const WriteThread&) = delete;
    WriteThread& operator=(const WriteThread&) = delete;

    // Hands over a step that writes (a row), not waited for: it is skipped once a step failed or
    // the writes were stopped, and what it throws is kept (Failure).
    void Post(std::function<void()> step) { Push({std::move(step), false}); }
    // Runs a step after those handed over before, whatever became of them, waiting aside for it as
    // `how` says; what it throws is thrown here.
    void Run(std::function<void()> step, const AsideWait& how)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(std::move(step));
        std::future<void> done = task->get_future();
        Push({[task] { (*task)(); }, true});
        WaitAsideUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kPollMs,
                       how);
        done.get();
    }
    // The steps handed over and not yet ended.
    qsizetype Pending() const
    {
        const std::lock_guard hold(m_state->lock);
        return m_state->pending;
    }
    // What the first failed step threw (null while none failed).
    std::exception_ptr Failure() const
    {
        const std::lock_guard hold(m_state->lock);
        return m_state->failure;
    }
    // The steps that write, handed over and not yet begun, are skipped.
    void Stop()
    {
        const std::lock_guard hold(m_state->lock);
        m_state->stopped = true;
    }
    // Waits until fewer than `count` steps are pending: for a feeder that never asks whether the
    // writes are behind (a workbook held in memory), so that the rows handed over stay bounded.
    void WaitBelow(qsizetype count)
    {
        std::unique_lock hold(m_state->lock);
        m_state->changed.wait(hold, [&] { return m_state->pending < count; });
    }

private:
    static constexpr int kPollMs = 2;

    struct Step {
        std::function<void()> run;
        bool always;  // run also after a failure or a stop
    };
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::deque<Step> steps;
        qsizetype pending = 0;
        std::exception_ptr failure;
        bool stopped = false;
        bool quit = false;
    };

    void Push(Step step)
    {
        {
            const std::lock_guard hold(m_state->lock);
            m_state->steps.push_back(std::move(step));
            ++m_state->pending;
        }
        m_state->changed.notify_all();
    }

    static void Serve(State& state)
    {
        for (;;) {
            Step step;
            bool skip = false;
            {
                std::unique_lock hold(state.lock);
                state.changed.wait(hold, [&] { return state.quit || !state.steps.empty(); });
                if (state.steps.empty())
                    return;
                step = std::move(state.steps.front());
                state.steps.pop_front();
                skip = !step.always && (state.stopped || state.failure);
            }
            std::exception_ptr failed;
            if (!skip) {
                try {
                    step.run();
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            step.run = nullptr;  // what the step holds is let go here, not on the window's thread
            {
                const std::lock_guard hold(state.lock);
                if (failed && !state.failure)
                    state.failure = failed;
                --state.pending;
            }
            state.changed.notify_all();
        }
    }

    std::shared_ptr<State> m_state;
};

// The import pass over rows as they come, in one transaction over both databases (the private
// one attached to the shared one's connection): SQLite commits them together, so the import is
// stored in both or in neither, also when the program is ended in the middle of the commit. The
// transaction takes the write lock before the first row, so that the import, once under way, is
// never refused by a teammate's commit; a cancel at any row rolls it back.
//
// The window's thread checks each row again and shows the progress as the rows come; the
// connection, the look-ups and every write (the inserts, in which SQLite writes out its full
// cache, the commit and a rollback) are the write thread's, so that no write of a large import
// ever holds the window. The rows handed over and not yet stored stay few: the writer tells the
// reader when it is behind (Ready).
class ImportWriter : public WorkbookRowSink {
public:
    ImportWriter(ExcelWorkbookKind kind, const QList<int>& lastRows, const ExcelImportContext& context,
                 ExcelProgress& progress, bool recheck)
        : m_kind(kind),
          m_layout(ExcelWorkbookLayout(kind)),
          m_lastRows(lastRows),
          m_context(context),
          m_progress(progress),
          m_recheck(recheck)
    {
        for (const ExcelSheetLayout& sheet : m_layout)
            if (!m_files.contains(sheet.database))
                m_files << sheet.database;
    }

    // Opens the databases and takes their write lock, waiting for it as the saves do: with a
    // busy wait that catches the short moments between other workstations' commits, aside, while
    // the windows answer.
    void Begin()
    {
        const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
        const DbKind own = m_files.first();
        const std::optional<DbKind> other = m_files.size() > 1 ? std::optional(m_files[1]) : std::nullopt;
        m_writes.Run([this, own, other, busyMs] { m_transaction.emplace(own, other, busyMs); },
                     AsideWait().LettingInput());
        m_open = true;
    }

    void SheetStart(int index, const QString&) override
    {
        Surface();
        if (index >= m_layout.size() || !m_open)
            return;
        m_sheet = index;
        m_row = 1;
        m_inSheet = true;
        m_progress.SetStatus(m_layout[index].name);
        m_progress.ShowProgress(0);
        const ImportSheet sheet = SheetAt(m_kind, index);
        const DbKind file = m_layout[index].database;
        const int rows = index < m_lastRows.size() ? m_lastRows[index] - 1 : 0;
        m_writes.Post([this, sheet, file, rows] {
            m_importer.emplace(sheet, *m_transaction, file, m_context, rows);
            m_importerSheet = sheet;
        });
    }

    void Row(int row, const QStringList& cells) override { Through(row, &cells); }

    void SheetEnd(int lastRow) override
    {
        if (!m_inSheet)
            return;
        Through(lastRow, nullptr);
        m_inSheet = false;
        m_writes.Post([this] { m_importer.reset(); });
        m_progress.HideProgress();
        ++m_sheetsDone;
    }

    bool Ready() const override { return m_writes.Pending() < kRowsAhead || m_writes.Failure(); }

    // After the last worksheet: waits for the rows handed over, then commits.
    void Finish()
    {
        m_inSheet = false;
        m_writes.Run([this] { m_importer.reset(); }, AsideWait());
        Surface();
        m_rowsStored = true;
        Commit();
    }
    // On a failure. Once every row was stored, a failed commit (another workstation kept a file
    // locked past the wait) is tried once more: the import is whole when that succeeds (true).
    // Otherwise nothing is stored.
    bool Abandon()
    {
        if (m_rowsStored && !m_committed) {
            try {
                Commit();
            } catch (const std::exception&) {
                // Not committed: the message says so.
            }
        }
        Cancel();
        return m_committed;
    }
    // On a cancel: the rows not yet stored are skipped, and whatever is not committed is rolled
    // back, on the write thread while the windows answer.
    void Cancel()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_writes.Stop();
        m_writes.Run(
            [this] {
                m_importer.reset();
                m_transaction.reset();
            },
            AsideWait());
    }
    ~ImportWriter()
    {
        try {
            Cancel();
        } catch (...) {
            // The write thread's steps throw nothing that reaches here.
        }
    }

    const ExcelImportCounts& counts() const { return m_counts; }
    QList<DbKind> committed() const { return m_committed ? m_files : QList<DbKind>{}; }
    bool complete() const { return m_sheetsDone == m_layout.size(); }

private:
    // How many rows may wait for the write thread before the reader is told to hold back.
    static constexpr qsizetype kRowsAhead = 2048;

    // A failure of the write thread's is thrown on the window's thread, where the read ends on it.
    void Surface() const
    {
        if (const std::exception_ptr failure = m_writes.Failure())
            std::rethrow_exception(failure);
    }

    void Commit()
    {
        if (!m_open)
            return;
        // What is committed stays: from the commit on, the import cannot be cancelled.
        if (!m_saving) {
            m_saving = true;
            m_progress.BeginSaving();
        }
        // Writing a large import through to the disk takes a while: the windows paint meanwhile.
        m_writes.Run([this] { m_transaction->commit(); }, AsideWait().LettingInput());
        m_committed = true;
    }

    // Handles the rows after the last one handled up to `row`: `cells` are those of `row` (none:
    // it holds no text), the rows between hold no text.
    void Through(int row, const QStringList* cells)
    {
        Surface();
        if (!m_inSheet)
            return;
        const int last = m_sheet < m_lastRows.size() ? m_lastRows[m_sheet] : row;
        for (int at = m_row + 1; at <= row; ++at) {
            const QStringList these = at == row && cells ? *cells : QStringList();
            // The workbook passed the check; a row that now fails it means the file changed since.
            if (m_recheck) {
                const QStringList faults = RowFaults(m_kind, m_sheet, at, these);
                if (!faults.isEmpty())
                    throw NumberedError(kWorkbookReadErrorNumber, faults.first());
            }
            // A feeder that never asks whether the writes are behind waits here for them.
            m_writes.WaitBelow(kRowsAhead * 4);
            m_writes.Post([this, these] {
                if (m_importer->ImportRow(these))
                    ++CountOf(m_counts, m_importerSheet);
            });
            m_progress.ShowProgress(ProgressPercent(at, last));
        }
        m_row = qMax(m_row, row);
    }

    ExcelWorkbookKind m_kind;
    const QList<ExcelSheetLayout>& m_layout;
    QList<int> m_lastRows;
    const ExcelImportContext& m_context;
    ExcelProgress& m_progress;
    bool m_recheck;
    QList<DbKind> m_files;  // the databases the workbook writes, the connection's own first
    // The window's thread's.
    bool m_open = false;     // the transaction has begun
    bool m_inSheet = false;  // a worksheet of the variant is being handed over
    int m_sheet = -1;
    int m_row = 1;  // the last row handled (row 1 is the header row)
    int m_sheetsDone = 0;
    bool m_committed = false;
    bool m_saving = false;      // the commit has begun
    bool m_rowsStored = false;  // every row is stored; only the commit was left
    bool m_closed = false;
    // The write thread's (read on the window's thread only after a step it waited for).
    std::optional<OwnWriteTransaction> m_transaction;
    std::optional<SheetImporter> m_importer;
    ImportSheet m_importerSheet = ImportSheet::Knowledge;
    ExcelImportCounts m_counts;
    // Last: it ends (told to quit) before what its steps use is gone.
    WriteThread m_writes;
};

ExcelImportResult RunImport(ExcelWorkbookKind kind, const QList<int>& lastRows, const ExcelImportContext& context,
                            ExcelProgress& progress, bool recheck,
                            const std::function<WorkbookReadError(WorkbookRowSink&)>& read,
                            const WorkbookReadControl* control = nullptr)
{
    ExcelImportResult result;
    ProgressRest rest{progress};
    ImportWriter writer(kind, lastRows, context, progress, recheck);
    QString failure;
    try {
        writer.Begin();
        const WorkbookReadError error = read(writer);
        if (control && control->Cancelled()) {
            writer.Cancel();
            result.cancelled = true;
            return result;
        }
        if (!error.ok())
            throw NumberedError(error.number, error.message);
        writer.Finish();
        result.counts = writer.counts();
        result.complete = writer.complete();
        return result;
    } catch (const NumberedError& e) {
        failure = FormatErrorMessage(e.number(), e.description());
    } catch (const std::exception& e) {
        failure = FormatErrorMessage(0, QString::fromUtf8(e.what()));
    }
    // Outside the handlers: a commit made now lets the windows paint meanwhile.
    if (writer.Abandon()) {
        result.counts = writer.counts();
        result.complete = writer.complete();
        return result;
    }
    result.error = failure + kLineEnd + DatabaseStateLines(kind, writer.committed());
    return result;
}

}  // namespace

ImportCheck::ImportCheck(ExcelWorkbookKind kind, ExcelProgress* progress, int keepLines)
    : m_kind(kind), m_progress(progress), m_keepLines(keepLines)
{}

void ImportCheck::SheetStart(int index, const QString&)
{
    m_sheet = index < ExcelWorkbookLayout(m_kind).size() ? index : -1;
    m_row = 1;
}

void ImportCheck::Row(int row, const QStringList& cells)
{
    if (m_sheet < 0)
        return;
    // Rows the reader skipped hold no text: each is checked as an empty row.
    AddEmptyRows(qMax(m_row + 1, 2), row - 1);
    if (row >= 2)
        Add(RowFaults(m_kind, m_sheet, row, cells));
    m_row = qMax(m_row, row);
}

void ImportCheck::SheetEnd(int lastRow)
{
    if (m_sheet < 0)
        return;
    AddEmptyRows(qMax(m_row + 1, 2), lastRow);
    m_lastRows << lastRow;
    m_sheet = -1;
}

void ImportCheck::AddEmptyRows(int from, int to)
{
    // An empty row breaks every rule of its worksheet once; past the lines kept, the rest are
    // only counted, so a long run of empty rows costs no text.
    int at = from;
    for (; at <= to && m_count < m_keepLines; ++at)
        Add(RowFaults(m_kind, m_sheet, at, {}));
    if (at <= to)
        m_count += qint64(to - at + 1) * RulesOf(SheetAt(m_kind, m_sheet)).size();
}

void ImportCheck::Progress(int percent)
{
    if (m_progress)
        m_progress->ShowProgress(percent);
}

void ImportCheck::Add(const QStringList& faults)
{
    for (const QString& fault : faults) {
        if (m_count < m_keepLines)
            m_lines << fault;
        ++m_count;
    }
}

QString ImportCheck::Faults() const
{
    QString faults;
    for (const QString& line : m_lines)
        faults += line + kLineEnd;
    return faults;
}

QString ImportCheck::Report() const
{
    return FaultReport(m_lines, m_count);
}

WorkbookReadOptions ImportReadOptions(ExcelWorkbookKind kind)
{
    WorkbookReadOptions options;
    options.sheets = int(ExcelWorkbookLayout(kind).size());
    options.columns = 0;
    for (const ExcelSheetLayout& sheet : ExcelWorkbookLayout(kind))
        options.columns = qMax(options.columns, int(sheet.columns.size()));
    return options;
}

QString ValidateImportTexts(ExcelWorkbookKind kind, const WorkbookTexts& book)
{
    ImportCheck check(kind);
    FeedBook(book, int(ExcelWorkbookLayout(kind).size()), check);
    return check.Faults();
}

QString ImportFaultReport(const QString& faults)
{
    QStringList lines = faults.split(kLineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return FaultReport(lines, lines.size());
}

ExcelImportResult ImportWorkbookTexts(ExcelWorkbookKind kind, const WorkbookTexts& book,
                                      const ExcelImportContext& context, ExcelProgress& progress)
{
    QList<int> lastRows;
    for (const SheetTexts& sheet : book.sheets)
        lastRows << sheet.RowCount();
    return RunImport(kind, lastRows, context, progress, false, [&](WorkbookRowSink& sink) {
        FeedBook(book, int(ExcelWorkbookLayout(kind).size()), sink);
        return WorkbookReadError{};
    });
}

ExcelImportResult ImportWorkbookFile(ExcelWorkbookKind kind, const QString& path, const QList<int>& lastRows,
                                     const ExcelImportContext& context, ExcelProgress& progress,
                                     const WorkbookReaderProcess& process, WorkbookReadControl* control)
{
    return RunImport(
        kind, lastRows, context, progress, true,
        [&](WorkbookRowSink& sink) { return ReadWorkbookRows(path, ImportReadOptions(kind), sink, process, control); },
        control);
}

QString ImportCountMessage(ExcelWorkbookKind kind, const ExcelImportCounts& counts)
{
    if (kind == ExcelWorkbookKind::Private)
        return QStringLiteral("成功导入工具：%1条,").arg(counts.tools) + kLineEnd +
               QStringLiteral("私人知识库：%1条!").arg(counts.personal);
    return QStringLiteral("成功导入知识库：%1条,").arg(counts.knowledge) + kLineEnd +
           QStringLiteral("公司事务：%1条,快递：%2条,").arg(counts.affairs).arg(counts.express) + kLineEnd +
           QStringLiteral("简洁：%1条,工具：%2条,").arg(counts.simple).arg(counts.tools) + kLineEnd +
           QStringLiteral("私人知识库：%1条!").arg(counts.personal);
}
