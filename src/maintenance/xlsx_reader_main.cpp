// quorvel-xlsx-reader: reads the workbook open on descriptor 3 and sends its rows to standard
// output (excel_pipe.h). The program starts it for every workbook it reads, with limits on its
// memory and time, so that no file, however damaged, can end or stall the program itself.
//
//     quorvel-xlsx-reader <sheets> <columns> <file bytes> <part bytes> <total bytes> <parts> <rows>
//                         <columns limit> <cell chars> <shared chars> <shared strings> <markup run>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "maintenance/excel_parse.h"
#include "maintenance/excel_pipe.h"

namespace {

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

int main(int argc, char** argv)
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

    static char buffer[256 * 1024];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    PipeRowWriter writer(stdout);
    QFile file;
    WorkbookReadError result;
    if (!file.open(3, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        result = {kWorkbookReadErrorNumber, QStringLiteral("无法读取Excel文件")};
    else
        result = ParseWorkbookRows(file, options, writer);
    return writer.Finish(result) ? 0 : 1;
}
