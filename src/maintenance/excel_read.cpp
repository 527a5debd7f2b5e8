#include "maintenance/excel_read.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/chosen_file.h"
#include "chat/text_trim.h"
#include "maintenance/excel_pipe.h"

namespace {

constexpr int kReaderDescriptor = 3;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

WorkbookReadError Unreadable()
{
    return {kWorkbookReadErrorNumber, WorkbookUnreadableText()};
}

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

WorkbookReadError ReadWorkbookRows(const QString& path, const WorkbookReadOptions& options, WorkbookRowSink& sink,
                                   const WorkbookReaderProcess& process)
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

    QProcess reader;
    reader.setProgram(process.program.isEmpty() ? DefaultWorkbookReaderProgram() : process.program);
    reader.setArguments(arguments);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const rlim_t memory = rlim_t(qMax<qint64>(process.memoryBytes, 0));
    const rlim_t cpu = rlim_t(qMax(process.cpuSeconds, 1));
    reader.setChildProcessModifier([fd, memory, cpu] {
        // In the new process before it becomes the reader: the workbook on descriptor 3, and the
        // limits. Only calls that are safe between fork and exec.
        if (fd == kReaderDescriptor)
            ::fcntl(fd, F_SETFD, 0);
        else if (::dup2(fd, kReaderDescriptor) < 0)
            ::_exit(127);
        const struct rlimit cpuLimit{cpu, cpu + 1};
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
        if (!kSanitized && memory > 0) {
            const struct rlimit memoryLimit{memory, memory};
            ::setrlimit(RLIMIT_AS, &memoryLimit);
        }
        const struct rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    const QDeadlineTimer deadline(qMax(process.timeoutMs, 0));
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 0))))
        return Unreadable();
    file = ChosenFileHandle();  // the reader holds its own copy

    PipeRowDecoder decoder(sink, options);
    while (decoder.Feed(reader.readAllStandardOutput()) == PipeRowDecoder::State::More) {
        if (reader.state() == QProcess::NotRunning)
            break;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        if (!reader.waitForReadyRead(int(qMin<qint64>(left, 1000))) && reader.state() == QProcess::NotRunning)
            decoder.Feed(reader.readAllStandardOutput());
    }
    if (decoder.state() != PipeRowDecoder::State::Done) {
        reader.kill();
        reader.waitForFinished(5000);
        return Unreadable();
    }
    reader.waitForFinished(int(qMax<qint64>(qMin<qint64>(deadline.remainingTime(), 5000), 0)));
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(5000);
    }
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
