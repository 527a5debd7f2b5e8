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
// - Before any write, each worksheet's stored names and categories are read in short parts, each
//   a read of its own, so that other workstations' commits get through meanwhile; the rows whose
//   names are new are set aside, as they will be stored (texts, pinyin codes), in temporary tables
//   of the import's connection that take no lock of the files. An import that adds nothing takes no
//   write lock.
// - The rows set aside are written in one transaction over both databases (the shared one for
//   worksheets 1-4, the private one for the tools and private knowledge, attached to the same
//   connection), its write lock taken once the workbook is read (waiting aside, as the saves do,
//   through other workstations' short commits), each worksheet's rows copied from the rows set
//   aside in one statement, and committed when the last worksheet is stored:
//   SQLite commits both files or neither, also across a crash or a kill in the middle of the
//   commit. Under the lock, the rows other workstations added since the names were read are read
//   (ids are never reused), a row whose name came in meanwhile is left out, and each category read
//   before is looked at again by its id. A failure or a cancel rolls back both, so both databases
//   are as they were, and the message says so.
// - The connection is one of its own, and every read and write of it (the inserts, in which SQLite
//   writes its journal and its full cache out, the commit, a rollback) runs on a thread of its own:
//   the window's thread only checks the rows and shows the progress.
// - Duplicate tests and category lookups see the rows added earlier in the same pass; names
//   compare as the database compares them (letter case of A-Z ignored). A small category is
//   found by its name under its own big category.
// - New ids come from the insert itself. The import only adds rows; it never changes one.
#include <QString>
#include <QStringList>
#include <climits>

#include "maintenance/excel_layout.h"
#include "maintenance/excel_read.h"

class ExcelProgress;
class clsPYLib;

// The most fault lines the report lists; a last line then gives the total.
constexpr int kImportReportLines = 30;

// The check pass over rows as they are read (a sink for ReadWorkbookRows with
// ImportReadOptions): the faults in worksheet, row and rule order; the first `keepLines` of them
// are kept, and their total is counted. Rows the reader skips (no text) are checked as empty
// rows. Shows the reading's progress when given a display.
class ImportCheck : public WorkbookRowSink {
public:
    explicit ImportCheck(ExcelWorkbookKind kind, ExcelProgress* progress = nullptr, int keepLines = INT_MAX);
    void SheetStart(int index, const QString& name) override;
    void Row(int row, const QStringList& cells) override;
    void SheetEnd(int lastRow) override;
    void Progress(int percent) override;

    // The kept fault lines, each ending in CR LF ("" when the workbook passed).
    QString Faults() const;
    qint64 FaultCount() const { return m_count; }
    // The report of the faults (as ImportFaultReport gives it for the whole list).
    QString Report() const;
    // The last row holding text of each worksheet checked, in order.
    const QList<int>& LastRows() const { return m_lastRows; }

private:
    void Add(const QStringList& faults);
    void AddEmptyRows(int from, int to);

    ExcelWorkbookKind m_kind;
    ExcelProgress* m_progress;
    int m_keepLines;
    int m_sheet = -1;
    int m_row = 1;
    QStringList m_lines;
    qint64 m_count = 0;
    QList<int> m_lastRows;
};

// What the import reads of a workbook of the kind: its worksheets and the columns its rules read.
WorkbookReadOptions ImportReadOptions(ExcelWorkbookKind kind);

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
    bool complete = false;   // every worksheet of the variant was there and imported
    bool cancelled = false;  // the user ended the import: nothing was stored (no counts, no error)
    QString error;           // "" on success, else the message (error format and the databases' state)
    bool ok() const { return error.isEmpty(); }
};

// What the import pass stores besides the cell texts.
struct ExcelImportContext {
    const clsPYLib& pinyin;  // pycode of every added entry: getPYEx of its trimmed name
    QString userName;        // username of private knowledge items and their categories
};

// The import pass over a workbook that passed the check, showing each worksheet's status text and
// progress (the bar is hidden again on every way out; the status is the caller's to restore), and
// telling the display (BeginSaving) when the commit begins.
ExcelImportResult ImportWorkbookTexts(ExcelWorkbookKind kind, const WorkbookTexts& book,
                                      const ExcelImportContext& context, ExcelProgress& progress);

// The import pass over the workbook file at path, read again through the reading program after
// it passed the check (ImportCheck's LastRows for the progress). A row that fails the check now
// (the file changed since) ends the pass as a failure. A cancel through `control` ends it with
// both databases rolled back.
ExcelImportResult ImportWorkbookFile(ExcelWorkbookKind kind, const QString& path, const QList<int>& lastRows,
                                     const ExcelImportContext& context, ExcelProgress& progress,
                                     const WorkbookReaderProcess& process = {}, WorkbookReadControl* control = nullptr);

// The message of a complete import counting the rows added per kind.
QString ImportCountMessage(ExcelWorkbookKind kind, const ExcelImportCounts& counts);
