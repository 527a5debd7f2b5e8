// Peak memory and time of the import's check pass over big workbooks made at run time: one
// worksheet of 200,000 rows by 40 number cells (8 M cells, about 250 MB unpacked), a worksheet of
// 800,000 shared-string cells with a 250 MB shared-strings part, and 200,000 rows of four
// 200-character inline strings (about 180 MB unpacked). Each is read through the reading program
// as the menu command reads it.
//
// Reported: whether the workbook was read (ok) or refused, the fault count, the program's own
// peak (VmHWM) and the reading programs' peak so far (RUSAGE_CHILDREN). Goal: both under 300 MB.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_support.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_read.h"
#include "xlsx_deflate_writer.h"

namespace {

// Column letters have no zero digit: A to Z stand for 1 to 26, so 1 is taken off before both the
// remainder and the division. For 40, 39 % 26 = 13 gives N and 39 / 26 = 1 then gives A, hence
// "AN". Columns count from 1; 0 gives an empty name.
QString ColumnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar('A' + (column - 1) % 26));
    return name;
}

// Gives a worksheet's XML in chunks of 1,000 rows, each row from `row`.
std::function<QByteArray()> SheetChunks(int rows, std::function<QByteArray(int)> row)
{
    // The last row given out, or -1 once the closing tags are out. It is held by pointer because a
    // std::function may be copied: all copies then go on from one position.
    auto next = std::make_shared<int>(0);
    return [rows, row, next]() -> QByteArray {
        QByteArray chunk;
        if (*next < 0)
            return chunk;
        if (*next == 0)
            chunk = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                    "spreadsheetml/2006/main\"><sheetData>";
        // With 200,000 rows the first call gives rows 1 to 1000 and the 200th gives 199,001 to
        // 200,000.
        const int end = qMin(rows, *next + 1000);
        for (int r = *next + 1; r <= end; ++r)
            chunk += row(r);
        *next = end;
        // The closing tags go out with the last rows, so an empty chunk comes only after the whole
        // part. With no rows, the head and the closing tags share the first chunk.
        if (end == rows) {
            chunk += "</sheetData></worksheet>";
            *next = -1;
        }
        return chunk;
    };
}

// Writes the workbook at the first call for a name and gives the same file afterwards, so each
// workbook needs a name of its own. The folder is static and so outlasts the benchmark that made
// the file.
QString Make(const QString& name, const std::function<void(const QString&)>& write)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFile::exists(path))
        write(path);
    return path;
}

void Check(benchmark::State& state, const QString& path)
{
    bool ok = false;
    qint64 faults = 0;
    // Runs once the workbook has been made and before the timed loop, so that writing the file
    // counts neither in the time nor in this program's peak.
    qvtest::ResetPeak();
    for (auto _ : state) {
        // A new check for each pass, so the fault count is that of the last pass alone.
        ImportCheck check(ExcelWorkbookKind::Full, nullptr, kImportReportLines + 1);
        ok = ReadWorkbookRows(path, ImportReadOptions(ExcelWorkbookKind::Full), check).ok();
        faults = check.FaultCount();
    }
    // Covers only child processes that have ended and been waited for, over the whole run: the
    // peak is that of the largest single child, and it never falls from one benchmark to the next.
    // To see one workbook's figure, run its benchmark alone.
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["ok"] = ok;
    state.counters["faults"] = double(faults);
    state.counters["file_kB"] = double(QFileInfo(path).size() / 1024);
    state.counters["peak_kB"] = double(qvtest::StatusKb("VmHWM:"));
    state.counters["reader_peak_kB"] = double(children.ru_maxrss);
    // User time only, summed over the children so far; system time is left out.
    state.counters["reader_cpu_s"] = double(children.ru_utime.tv_sec) + children.ru_utime.tv_usec / 1e6;
}

void NumbersSheet(benchmark::State& state)
{
    const QString path = Make("numbers.xlsx", [](const QString& p) {
        qvtest::WriteDeflatedWorkbook(p, qvtest::MinimalWorkbook({qvtest::SheetXml("")}),
                                      {{"xl/worksheets/sheet1.xml", SheetChunks(200000, [](int r) {
                                            QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
                                            // Columns A to AN. Row 1 holds 8 to 47, and the
                                            // largest value, 200,000 * 7 + 40 = 1,400,040, fits an
                                            // int.
                                            for (int c = 1; c <= 40; ++c)
                                                row += "<c r=\"" + ColumnName(c).toLatin1() + QByteArray::number(r) +
                                                       "\"><v>" + QByteArray::number(r * 7 + c) + "</v></c>";
                                            return row + "</row>";
                                        })}});
    });
    Check(state, path);
}
BENCHMARK(NumbersSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

void SharedStrings(benchmark::State& state)
{
    const QString path = Make("shared.xlsx", [](const QString& p) {
        const int strings = 6500000;
        // Here the position is the next string's index from 0, not the last one written as in
        // SheetChunks.
        auto next = std::make_shared<int>(0);
        auto sst = [strings, next]() -> QByteArray {
            QByteArray chunk;
            if (*next < 0)
                return chunk;
            if (*next == 0)
                chunk = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                        "spreadsheetml/2006/main\">";
            const int end = qMin(strings, *next + 10000);
            // An entry takes at most 37 bytes, which over 6.5 million entries makes about 240
            // million bytes.
            for (int i = *next; i < end; ++i)
                chunk += "<si><t>string number " + QByteArray::number(i) + "</t></si>";
            *next = end;
            if (end == strings) {
                chunk += "</sst>";
                *next = -1;
            }
            return chunk;
        };
        qvtest::WriteDeflatedWorkbook(p, qvtest::MinimalWorkbook({qvtest::SheetXml("")}, "<sst/>"),
                                      {{"xl/sharedStrings.xml", sst},
                                       {"xl/worksheets/sheet1.xml", SheetChunks(200000, [](int r) {
                                            QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
                                            // Cells name strings by index from 0. Row 1 uses 5 to
                                            // 8 and the last row 800,001 to 800,004, so each cell
                                            // has a string of its own, within the 6.5 million
                                            // written.
                                            for (int c = 1; c <= 4; ++c)
                                                row += "<c r=\"" + ColumnName(c).toLatin1() + QByteArray::number(r) +
                                                       "\" t=\"s\"><v>" + QByteArray::number(r * 4 + c) + "</v></c>";
                                            return row + "</row>";
                                        })}});
    });
    Check(state, path);
}
BENCHMARK(SharedStrings)->Unit(benchmark::kMillisecond)->Iterations(1);

void InlineStrings(benchmark::State& state)
{
    const QString path = Make("inline.xlsx", [](const QString& p) {
        qvtest::WriteDeflatedWorkbook(p, qvtest::MinimalWorkbook({qvtest::SheetXml("")}),
                                      {{"xl/worksheets/sheet1.xml", SheetChunks(200000, [](int r) {
                                            QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
                                            // The letter (b to e) differs by column and the number
                                            // at the end by row, so no two cells hold the same
                                            // text.
                                            for (int c = 1; c <= 4; ++c)
                                                row += "<c r=\"" + ColumnName(c).toLatin1() + QByteArray::number(r) +
                                                       "\" t=\"inlineStr\"><is><t>" + QByteArray(200, char('a' + c)) +
                                                       QByteArray::number(r) + "</t></is></c>";
                                            return row + "</row>";
                                        })}});
    });
    Check(state, path);
}
BENCHMARK(InlineStrings)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
