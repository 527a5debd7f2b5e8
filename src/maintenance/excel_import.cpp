#include "maintenance/excel_import.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/wait_aside.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "maintenance/excel_import_internal.h"
#include "maintenance/excel_import_rows.h"
#include "maintenance/excel_progress.h"

using namespace excelimport;

namespace {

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
    return lines.join(LineEnd());
}

// Hides the bar on every way out.
struct ProgressRest {
    ExcelProgress& progress;
    ~ProgressRest() { progress.HideProgress(); }
};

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

// The import pass over rows as they come, on a connection over both databases (the private one
// attached to the shared one's) whose one write transaction SQLite commits over both files: the
// import is stored in both or in neither, also when the program is ended in the middle of the
// commit.
//
// The rows are first taken without the write lock: each worksheet's stored names and categories
// are read in short parts (another workstation's commit gets through between two), and a row is
// set aside, as it will be stored (its texts and pinyin code), in the connection's temporary
// tables (a file of SQLite's own, so memory does not grow with the rows) when its name is neither
// stored nor taken by an earlier row. An import that sets no row aside takes no write lock at all.
// The write lock is taken once every row is handed over, and the locked phase only writes: what
// other workstations committed meanwhile is read (the rows of ids above those read: ids are never
// reused), rows whose names came in meanwhile are left out, each category read before is looked at
// again by its id, and each worksheet's rows are copied into its table in one statement and
// committed.
//
// The window's thread checks each row again and shows the progress as the rows come; the
// connection, the reads and every write (the inserts, in which SQLite writes out its full cache,
// the commit and a rollback) are the write thread's, so that no read or write of a large import
// ever holds the window. The rows handed over and not yet taken stay few: the writer tells the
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

    // Opens the databases (no lock is taken), aside while the windows answer.
    void Begin()
    {
        const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
        const DbKind own = m_files.first();
        const std::optional<DbKind> other = m_files.size() > 1 ? std::optional(m_files[1]) : std::nullopt;
        m_writes.Run([this, own, other, busyMs] { m_connection.emplace(own, other, busyMs); },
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
            m_importers.push_back(std::make_unique<SheetImporter>(sheet, *m_connection, file, m_context, rows,
                                                                  CountOf(m_counts, sheet)));
        });
    }

    void Row(int row, const QStringList& cells) override { Through(row, &cells); }

    void SheetEnd(int lastRow) override
    {
        if (!m_inSheet)
            return;
        Through(lastRow, nullptr);
        m_inSheet = false;
        m_progress.HideProgress();
        ++m_sheetsDone;
    }

    bool Ready() const override { return m_writes.Pending() < kRowsAhead || m_writes.Failure(); }

    // After the last worksheet: waits for the rows handed over; stores the rows set aside and commits,
    // or, when no row is to be added, ends without a write.
    void Finish()
    {
        m_inSheet = false;
        bool write = false;
        m_writes.Run(
            [this, &write] {
                for (const std::unique_ptr<SheetImporter>& importer : m_importers)
                    write = write || importer->KeptRows() > 0;
                write = write || m_connection->writing();
            },
            AsideWait());
        Surface();
        if (!write) {
            m_rowsStored = true;
            m_nothingToStore = true;
            return;
        }
        m_writes.Run([this] { Write(); }, AsideWait().LettingInput());
        m_rowsStored = true;
        Commit();
    }
    // On a failure. Once every row was stored, a failed commit (another workstation kept a file
    // locked past the wait) is tried once more: the import is whole when that succeeds (true).
    // Otherwise nothing is stored.
    bool Abandon()
    {
        if (m_rowsStored && !m_committed && !m_nothingToStore) {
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
                m_importers.clear();
                m_connection.reset();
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

    void BeginSaving()
    {
        if (!m_saving) {
            m_saving = true;
            m_progress.BeginSaving();
        }
    }

    // On the write thread: takes the write lock (waiting for other workstations' commits as the
    // saves do) and stores the rows set aside, worksheet by worksheet.
    void Write()
    {
        m_connection->beginWrite();
        for (const std::unique_ptr<SheetImporter>& importer : m_importers)
            importer->Write();
        m_importers.clear();
    }

    void Commit()
    {
        if (!m_open)
            return;
        BeginSaving();
        // Writing a large import through to the disk takes a while: the windows paint meanwhile.
        m_writes.Run([this] { m_connection->commit(); }, AsideWait().LettingInput());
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
            m_writes.Post([this, these] { m_importers.back()->Row(these); });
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
    bool m_open = false;     // the connection is open
    bool m_inSheet = false;  // a worksheet of the variant is being handed over
    int m_sheet = -1;
    int m_row = 1;  // the last row handled (row 1 is the header row)
    int m_sheetsDone = 0;
    bool m_committed = false;
    bool m_saving = false;          // the commit has begun
    bool m_rowsStored = false;      // every row is stored; only the commit was left
    bool m_nothingToStore = false;  // no row was to be added: nothing was written
    bool m_closed = false;
    // The write thread's (read on the window's thread only after a step it waited for).
    std::optional<JointCommitConnection> m_connection;
    std::vector<std::unique_ptr<SheetImporter>> m_importers;  // the worksheets read, the last the one read now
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
    } catch (...) {
        failure = CaughtErrorText(std::current_exception());
    }
    // Outside the handlers: a commit made now lets the windows paint meanwhile.
    if (writer.Abandon()) {
        result.counts = writer.counts();
        result.complete = writer.complete();
        return result;
    }
    result.error = failure + LineEnd() + DatabaseStateLines(kind, writer.committed());
    return result;
}

}  // namespace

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
        return QStringLiteral("成功导入工具：%1条,").arg(counts.tools) + LineEnd() +
               QStringLiteral("私人知识库：%1条!").arg(counts.personal);
    return QStringLiteral("成功导入知识库：%1条,").arg(counts.knowledge) + LineEnd() +
           QStringLiteral("公司事务：%1条,快递：%2条,").arg(counts.affairs).arg(counts.express) + LineEnd() +
           QStringLiteral("简洁：%1条,工具：%2条,").arg(counts.simple).arg(counts.tools) + LineEnd() +
           QStringLiteral("私人知识库：%1条!").arg(counts.personal);
}
