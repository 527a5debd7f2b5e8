#pragma once
// What the parts of the Excel import share (excel_import.h): the worksheets of a workbook kind,
// the check's rules and a row's faults, the cells as the import reads them and the feed of a
// workbook held in memory.
#include <QList>
#include <QString>
#include <QStringList>

#include "maintenance/excel_import.h"

namespace excelimport {

inline QString LineEnd()
{
    return QStringLiteral("\r\n");
}

// The worksheets of the full workbook, in order; the private workbook holds the last two.
enum class ImportSheet {
    Knowledge,
    Affairs,
    Express,
    Simple,
    Tools,
    Personal
};

inline ImportSheet SheetAt(ExcelWorkbookKind kind, int index)
{
    return ImportSheet(kind == ExcelWorkbookKind::Full ? index : index + int(ImportSheet::Tools));
}

// The trimmed text of column `column` (1-based) of a row's cells.
QString CellOf(const QStringList& cells, int column);

// The fault lines of one row of worksheet `sheet` (by position), in rule order.
QStringList RowFaults(ExcelWorkbookKind kind, int sheet, int row, const QStringList& cells);

// The report of the first fault lines of `total`.
QString FaultReport(const QStringList& lines, qint64 total);

// Feeds a workbook held in memory to a sink, every row of each of its first `sheets` worksheets.
void FeedBook(const WorkbookTexts& book, int sheets, WorkbookRowSink& sink);

}  // namespace excelimport
