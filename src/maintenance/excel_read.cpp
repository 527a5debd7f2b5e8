#include "maintenance/excel_read.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/chosen_file.h"
#include "app/qt_edge.h"
#include "chat/text_trim.h"
#include "maintenance/excel_pipe.h"

namespace {

constexpr int kReaderDescriptor = 3;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// How long a reader that sent its verdict has to end.
constexpr int kEndWaitMs = 5000;
// Taking records: the bytes read from the pipe at a time, the bytes read but not yet taken above
// which the program stops reading, the bytes passed to the decoder at a time, and the time one
// turn of the event loop spends taking records (rows of the import pass cost a database insert
// each; a turn ends after the piece that passes this).
constexpr qsizetype kReadBytes = 64 * 1024;
constexpr qsizetype kWaitingBytes = 256 * 1024;
constexpr qsizetype kPieceBytes = 2 * 1024;
constexpr qint64 kSliceMs = 15;
constexpr int kSinkBehindMs = 2;

WorkbookReadError Unreadable()
{
    return {kWorkbookReadErrorNumber, WorkbookUnreadableText()};
}

WorkbookReadError Cancelled()
{
    return {kWorkbookReadErrorNumber, WorkbookReadCancelledText()};
}

// Passes every record on and counts the rows gone through.
class RowCounter : public WorkbookRowSink {
public:
    explicit RowCounter(WorkbookRowSink& sink) : m_sink(sink) {}
    void Book(int count) override { m_sink.Book(count); }
    void SheetStart(int index, const QString& name) override
    {
        m_at = 0;
        m_sink.SheetStart(index, name);
    }
    void Row(int row, const QStringList& cells) override
    {
        m_at = row;
        m_sink.Row(row, cells);
    }
    void SheetEnd(int lastRow) override
    {
        m_done += lastRow;
        m_at = 0;
        m_sink.SheetEnd(lastRow);
    }
    void Progress(int percent) override { m_sink.Progress(percent); }
    bool Ready() const override { return m_sink.Ready(); }
    qint64 rows() const { return m_done + m_at; }

private:
    WorkbookRowSink& m_sink;
    qint64 m_done = 0;
    int m_at = 0;
};

// Collects every row into cell texts.
class TextsSink : public WorkbookRowSink {
public:
    void SheetStart(int, const QString& name) override
    {
        book.sheets.append(SheetTexts{});
        book.sheets.last().name = name;
    }
    void Row(int row, const QStringList& cells) override
    {
        QList<QStringList>& rows = book.sheets.last().rows;
        while (rows.size() < row - 1)
            rows.append(QStringList());
        rows.append(cells);
    }
    void SheetEnd(int) override {}
    WorkbookTexts book;
};

WorkbookReadResult Collected(const WorkbookReadError& error, TextsSink& sink)
{
    WorkbookReadResult result;
    if (!error.ok()) {
        result.errorNumber = error.number;
        result.error = error.message;
        return result;
    }
    result.book = std::move(sink.book);
    return result;
}

}  // namespace

QString DefaultWorkbookReaderProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-xlsx-reader");
}

QString WorkbookUnreadableText()
{
    return QStringLiteral("无法读取Excel文件");
}

QString WorkbookReadCancelledText()
{
    return QStringLiteral("已取消读取Excel文件");
}

void WorkbookReadControl::Cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}

void WorkbookReadControl::SetRowsRead(qint64 rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsRead(rows);
}

WorkbookReadError ReadWorkbookRows(const QString& path, const WorkbookReadOptions& options, WorkbookRowSink& sink,
                                   const WorkbookReaderProcess& process, WorkbookReadControl* control)
{
    ChosenFileHandle file = OpenChosenFile(path);
    if (!file.ok())
        return {file.errorNumber(), file.error};
    const int fd = file.fd();

    const WorkbookReadLimits& l = options.limits;
    QStringList arguments;
    for (qint64 n : {qint64(options.sheets), qint64(options.columns), l.maxFileBytes, l.maxEntryBytes, l.maxTotalBytes,
                     qint64(l.maxEntries), qint64(l.maxRows), qint64(l.maxColumns), qint64(l.maxCellChars),
                     l.maxSharedChars, qint64(l.maxSharedStrings), l.maxMarkupRun})
        arguments << QString::number(qMax<qint64>(n, 0));

    // The rows come over a pipe of the program's own rather than QProcess's channel, so the program
    // decides when it reads: it stops reading while it has records waiting to be taken, and the
    // reader then waits on the full pipe. Memory stays bounded however fast the reader writes.
    int rowPipe[2];
    if (::pipe2(rowPipe, O_CLOEXEC) != 0)
        return Unreadable();
    struct Descriptors {
        int in, out;
        ~Descriptors()
        {
            if (in >= 0)
                ::close(in);
            if (out >= 0)
                ::close(out);
        }
    } rows{rowPipe[0], rowPipe[1]};
    const int rowsOut = rows.out;

    QProcess reader;
    reader.setProgram(process.program.isEmpty() ? DefaultWorkbookReaderProgram() : process.program);
    reader.setArguments(arguments);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const rlim_t memory = rlim_t(qMax<qint64>(process.memoryBytes, 0));
    const rlim_t cpu = rlim_t(qMax(process.cpuSeconds, 1));
    reader.setChildProcessModifier([fd, rowsOut, memory, cpu] {
        // In the new process before it becomes the reader: the rows pipe as its standard output,
        // the workbook on descriptor 3, and the limits. Only calls that are safe between fork and
        // exec. The pipe goes first: it may sit on descriptor 3 itself.
        if (::dup2(rowsOut, STDOUT_FILENO) < 0)
            ::_exit(127);
        if (fd == kReaderDescriptor)
            ::fcntl(fd, F_SETFD, 0);
        else if (::dup2(fd, kReaderDescriptor) < 0)
            ::_exit(127);
        const struct rlimit cpuLimit {
            cpu, cpu + 1
        };
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        if (!kSanitized && memory > 0) {
            const struct rlimit memoryLimit {
                memory, memory
            };
            ::setrlimit(RLIMIT_AS, &memoryLimit);
        }
        const struct rlimit noCore {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Nothing else the program holds goes over into the reader: every descriptor above the
        // workbook's closes when the reader starts.
        ::close_range(kReaderDescriptor + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    });
    if (control && control->Cancelled())
        return Cancelled();
    const QDeadlineTimer deadline(qMax(process.timeoutMs, 0));
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 0))))
        return Unreadable();
    file = ChosenFileHandle();  // the reader holds its own copies
    ::close(rows.out);
    rows.out = -1;
    ::fcntl(rows.in, F_SETFL, ::fcntl(rows.in, F_GETFL) | O_NONBLOCK);

    // The records are taken inside an event loop of their own, so the program's windows keep
    // painting: a turn of the loop reads at most one buffer from the pipe and takes records for
    // at most a slice of time; what is left waits for the next turn, after the windows painted.
    RowCounter counted(sink);
    PipeRowDecoder decoder(counted, options);
    QEventLoop loop;
    std::exception_ptr thrown;
    QByteArray waiting;  // read from the pipe, not yet taken
    qsizetype taken = 0;
    bool ended = false;  // the pipe reached its end
    bool finished = false;
    bool timedOut = false;
    auto more = [&] { return decoder.state() == PipeRowDecoder::State::More && !thrown; };
    auto over = [&] {
        if (thrown || timedOut || (control && control->Cancelled()) || decoder.state() == PipeRowDecoder::State::Broken)
            return true;
        // The stream ended: done once the reader ended too when it gave its verdict, at once
        // when it did not.
        const bool drained = ended && taken == waiting.size();
        return drained && (finished || decoder.state() != PipeRowDecoder::State::Done);
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, Guarded([&] {
        timedOut = true;
        loop.quit();
    }));
    limit.start(int(qMax<qint64>(deadline.remainingTime(), 0)));
    QSocketNotifier readable(rows.in, QSocketNotifier::Read);
    QTimer next;  // the next turn's share of the records waiting
    next.setSingleShot(true);
    next.setInterval(0);
    auto take = [&] {
        QElapsedTimer slice;
        slice.start();
        while (taken < waiting.size() && more() && !(control && control->Cancelled()) && slice.elapsed() < kSliceMs &&
               counted.Ready()) {
            const qsizetype piece = qMin(waiting.size() - taken, kPieceBytes);
            try {
                if (decoder.Feed(waiting.mid(taken, piece)) == PipeRowDecoder::State::Done)
                    limit.start(int(qMax<qint64>(qMin<qint64>(deadline.remainingTime(), kEndWaitMs), 0)));
            } catch (...) {
                thrown = std::current_exception();
            }
            taken += piece;
        }
        if (taken == waiting.size() || !more()) {
            waiting.clear();
            taken = 0;
        } else if (taken >= kWaitingBytes) {
            // What was taken goes, or a sink that keeps a little waiting would have every read
            // copy all the records read so far.
            waiting.remove(0, taken);
            taken = 0;
        }
        if (control)
            control->SetRowsRead(counted.rows());
        // A sink that is behind is given a moment before the next records, not a turn at once.
        if (!waiting.isEmpty())
            next.start(counted.Ready() ? 0 : kSinkBehindMs);
        readable.setEnabled(!ended && waiting.size() - taken < kWaitingBytes);
        if (over())
            loop.quit();
    };
    QObject::connect(&next, &QTimer::timeout, &loop, Guarded(take));
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, Guarded([&] {
        char buffer[kReadBytes];
        const ssize_t n = ::read(rows.in, buffer, sizeof buffer);
        if (n > 0)
            waiting.append(buffer, n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            ended = true;
        take();
    }));
    QObject::connect(&reader, &QProcess::finished, &loop, Guarded([&] {
        finished = true;
        if (over())
            loop.quit();
    }));
    if (control)
        QObject::connect(control, &WorkbookReadControl::cancelRequested, &loop, &QEventLoop::quit);
    if (control)
        control->SetRowsRead(0);
    if (!over())
        loop.exec();
    limit.stop();
    next.stop();
    readable.setEnabled(false);
    QObject::disconnect(&reader, nullptr, &loop, nullptr);

    auto end = [&reader] {
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished(5000);
        }
    };
    if (control && control->Cancelled()) {
        end();
        return Cancelled();
    }
    if (thrown) {
        end();
        std::rethrow_exception(thrown);
    }
    if (decoder.state() != PipeRowDecoder::State::Done) {
        end();
        return Unreadable();
    }
    end();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return Unreadable();
    const WorkbookReadError& result = decoder.result();
    if (!result.ok() && result.number == 0)
        return Unreadable();
    return result;
}

QString SheetTexts::Cell(int row, int column) const
{
    if (row < 1 || row > rows.size())
        return QString();
    const QStringList& cells = rows[row - 1];
    if (column < 1 || column > cells.size())
        return QString();
    return TrimSpaces(cells[column - 1]);
}

WorkbookReadResult ReadWorkbookTexts(const QString& path, const WorkbookReadLimits& limits,
                                     const WorkbookReaderProcess& process)
{
    WorkbookReadOptions options;
    options.limits = limits;
    TextsSink sink;
    return Collected(ReadWorkbookRows(path, options, sink, process), sink);
}

WorkbookReadResult ParseWorkbookTexts(const QString& path, const WorkbookReadLimits& limits)
{
    WorkbookReadOptions options;
    options.limits = limits;
    TextsSink sink;
    return Collected(ParseWorkbookFile(path, options, sink), sink);
}
