#include "maintenance/reader_confine.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include "maintenance/excel_parse.h"
#include "maintenance/excel_pipe.h"

namespace {

// The descriptors the reader has: the workbook, the pipe, and the standard error the program
// passes on (messages of the C library or the sanitizers before they end the process).
constexpr int kWorkbook = 3;
constexpr int kPipe = 1;
constexpr int kErrors = 2;

bool Number(const char* text, qint64& value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || v < 0)
        return false;
    value = v;
    return true;
}

}  // namespace

bool ConfineReader()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    const auto allow = [&](int call, auto... conditions) {
        return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
    };
    // No page may become executable: the reader runs no code but its own.
    const scmp_arg_cmp notExecutable = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
    const bool rules =
        // The workbook: read and positioned in; its size.
        allow(SCMP_SYS(read), SCMP_A0(SCMP_CMP_EQ, kWorkbook)) &&
        allow(SCMP_SYS(lseek), SCMP_A0(SCMP_CMP_EQ, kWorkbook)) &&
        allow(SCMP_SYS(fstat), SCMP_A0(SCMP_CMP_EQ, kWorkbook)) &&
        allow(SCMP_SYS(newfstatat), SCMP_A0(SCMP_CMP_EQ, kWorkbook)) &&
        allow(SCMP_SYS(statx), SCMP_A0(SCMP_CMP_EQ, kWorkbook)) &&
        // The rows out, a fault's last words.
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, kPipe)) && allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, kErrors)) &&
        allow(SCMP_SYS(writev), SCMP_A0(SCMP_CMP_EQ, kErrors)) &&
        // Memory, as the allocator takes and gives it back.
        allow(SCMP_SYS(brk)) && allow(SCMP_SYS(mmap), notExecutable) && allow(SCMP_SYS(munmap)) &&
        allow(SCMP_SYS(mremap)) && allow(SCMP_SYS(madvise)) &&
        // Waking the waiters of a one-time initialisation (the C library wakes them whether or not
        // anyone waits, also with one thread only).
        allow(SCMP_SYS(futex)) &&
        // The workbook closed at the end, and the end.
        allow(SCMP_SYS(close)) && allow(SCMP_SYS(exit_group));
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks: whether memory is readable is found by writing it into a pipe
    // of its own (descriptors after the workbook's), and the alternate signal stack is taken down
    // at the end.
    const bool sanitizers = allow(SCMP_SYS(pipe2)) && allow(SCMP_SYS(pipe)) &&
                            allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_GT, kWorkbook)) && allow(SCMP_SYS(sigaltstack));
#else
    const bool sanitizers = true;
#endif
    const bool loaded = rules && sanitizers && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
}

int RunWorkbookReader(int argc, char** argv, void (*confined)())
{
    if (argc != 13)
        return 2;
    qint64 n[12];
    for (int i = 0; i < 12; ++i)
        if (!Number(argv[i + 1], n[i]))
            return 2;
    auto asInt = [](qint64 v) { return int(qMin<qint64>(v, INT_MAX)); };
    WorkbookReadOptions options;
    options.sheets = asInt(n[0]);
    options.columns = asInt(n[1]);
    WorkbookReadLimits& l = options.limits;
    l.maxFileBytes = n[2];
    l.maxEntryBytes = n[3];
    l.maxTotalBytes = n[4];
    l.maxEntries = asInt(n[5]);
    l.maxRows = asInt(n[6]);
    l.maxColumns = asInt(n[7]);
    l.maxCellChars = asInt(n[8]);
    l.maxSharedChars = n[9];
    l.maxSharedStrings = asInt(n[10]);
    l.maxMarkupRun = n[11];

    // The fault texts are matched with regular expressions, whose just-in-time compiler would ask
    // for executable memory, which the confinement refuses by ending the reader: they are
    // interpreted instead (Qt reads this once, before the first expression is compiled).
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    static char buffer[256 * 1024];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    PipeRowWriter writer(stdout);
    QFile file;
    WorkbookReadError result;
    const WorkbookReadError unreadable{kWorkbookReadErrorNumber, QStringLiteral("无法读取Excel文件")};
    if (!file.open(kWorkbook, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result = unreadable;
    } else if (!ConfineReader()) {
        std::fputs("quorvel-xlsx-reader: the system refused the reader's confinement\n", stderr);
        result = unreadable;
    } else {
        if (confined)
            confined();
        result = ParseWorkbookRows(file, options, writer);
    }
    const int status = writer.Finish(result) ? 0 : 1;
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at the exit stops the process with ptrace, which the filter forbids: the
    // confined reader ends without it (the tests read workbooks in their own process too, where
    // the check runs).
    std::fflush(stdout);
    std::_Exit(status);
#endif
    return status;
}
