#pragma once
// The Excel import over the cell texts of a workbook read once (excel_read.h): the check pass,
// which finds every fault before anything is stored, and the import pass, which adds the rows
// whose names are not stored yet, with the categories they name.
//
// Worksheets are taken by position in the layout of the variant (excel_layout.h): the full
// workbook's six (knowledge items, company affairs, courier links, quick phrases, tools, private
// knowledge) or the private workbook's two (tools, private knowledge). A workbook with fewer
// worksheets is checked and imported as far as it goes.
//
// Import pass:
// - Every value is bound; a name holding a quote is stored like any other.
// - One transaction per database (the shared one for worksheets 1-4, the private one for the
//   tools and private knowledge): a failure rolls back the database being written, and the
//   message says which database was written and which was not.
// - Duplicate tests and category lookups see the rows added earlier in the same pass; names
//   compare as the database compares them (letter case of A-Z ignored). A small category is
//   found by its name under its own big category.
// - New ids come from the insert itself. The import only adds rows; it never changes one.
#include <QString>

#include "maintenance/excel_layout.h"
#include "maintenance/excel_read.h"

class ExcelProgress;
class clsPYLib;

// The most fault lines the report lists; a last line then gives the total.
constexpr int kImportReportLines = 30;

// The check pass: the fault list, one line per fault ("知识库第5行,标题不能为空!" CR LF), in
// worksheet, row and rule order; "" when the workbook passed. Changes nothing.
QString ValidateImportTexts(ExcelWorkbookKind kind, const WorkbookTexts& book);
inline QString ValidateImportWorkbook(const WorkbookTexts& book)
{
    return ValidateImportTexts(ExcelWorkbookKind::Full, book);
}
inline QString ValidatePrivateImportWorkbook(const WorkbookTexts& book)
{
    return ValidateImportTexts(ExcelWorkbookKind::Private, book);
}

// The report of a fault list: its lines without the final CR LF; beyond kImportReportLines, the
// first ones and a last line with the total.
QString ImportFaultReport(const QString& faults);

// Rows added per kind of material.
struct ExcelImportCounts {
    int knowledge = 0;
    int affairs = 0;
    int express = 0;
    int simple = 0;
    int tools = 0;
    int personal = 0;
    bool operator==(const ExcelImportCounts&) const = default;
};

struct ExcelImportResult {
    ExcelImportCounts counts;
    bool complete = false;  // every worksheet of the variant was there and imported
    QString error;          // "" on success, else the message (error format and the databases' state)
    bool ok() const { return error.isEmpty(); }
};

// What the import pass stores besides the cell texts.
struct ExcelImportContext {
    const clsPYLib& pinyin;  // pycode of every added entry: getPYEx of its trimmed name
    QString userName;        // username of private knowledge items and their categories
};

// The import pass over a workbook that passed the check, showing each worksheet's status text and
// progress (the bar is hidden again on every way out; the status is the caller's to restore).
ExcelImportResult ImportWorkbookTexts(ExcelWorkbookKind kind, const WorkbookTexts& book,
                                      const ExcelImportContext& context, ExcelProgress& progress);

// The message of a complete import counting the rows added per kind.
QString ImportCountMessage(ExcelWorkbookKind kind, const ExcelImportCounts& counts);
