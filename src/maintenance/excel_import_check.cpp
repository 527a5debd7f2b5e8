// The check pass of the Excel import: the rules of each worksheet's columns, a row's faults and
// their report, over rows as they are read or over a workbook held in memory.
#include <QStringList>
#include <climits>

#include "chat/text_trim.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_import_internal.h"
#include "maintenance/excel_progress.h"

namespace excelimport {

namespace {

// A column that must not be empty and not longer than `limit` characters.
struct CheckRule {
    // Counted from 1, as CellOf takes it.
    int column;
    const char16_t* emptyMessage;
    int limit;
    const char16_t* longMessage;
};

// The order of the rules is the order of a row's fault lines. Each rule has a message for an empty
// cell, and AddEmptyRows relies on that when it counts one fault per rule for an empty row.
const QList<CheckRule>& RulesOf(ImportSheet sheet)
{
    static const QList<CheckRule> knowledge{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,描述不能为空!", 1000, u"行,描述不能大于1000个字符!"},
        {3, u"行,小类名称不能为空!", 30, u"行,小类名称不能大于30个字符!"},
        {4, u"行,大类名称不能为空!", 20, u"行,大类名称不能大于20个字符!"},
    };
    // Column 3, the address, has no rule: a row without one passes and is stored with flag 0.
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
    // Column 3 has no rule, so an empty tool description passes the check.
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

}  // namespace

// A row may hold fewer cells than its worksheet has columns; a column outside it reads as empty,
// so the rules report it as such.
QString CellOf(const QStringList& cells, int column)
{
    return column >= 1 && column <= cells.size() ? TrimSpaces(cells[column - 1]) : QString();
}

// `sheet` must be a position within the layout of the kind, as it indexes the layout unchecked.
QStringList RowFaults(ExcelWorkbookKind kind, int sheet, int row, const QStringList& cells)
{
    QStringList faults;
    const QString label = ExcelWorkbookLayout(kind)[sheet].name + QStringLiteral("第");
    for (const CheckRule& rule : RulesOf(SheetAt(kind, sheet))) {
        const QString text = CellOf(cells, rule.column);
        const char16_t* message = nullptr;
        // At most one fault per rule. The limit itself still passes: 50 characters are accepted,
        // 51 are not. The size counts UTF-16 units, so a character outside the basic plane counts
        // as two.
        if (text.isEmpty())
            message = rule.emptyMessage;
        else if (text.size() > rule.limit)
            message = rule.longMessage;
        if (message)
            faults << label + QString::number(row) + QString::fromUtf16(message);
    }
    return faults;
}

// `lines` may hold fewer lines than `total`, but needs at least the first kImportReportLines of
// them, or all when there are fewer. With 31 lines kept of 500, the first 30 are listed and the
// last line gives 500.
QString FaultReport(const QStringList& lines, qint64 total)
{
    if (total <= kImportReportLines)
        return lines.join(LineEnd());
    return lines.mid(0, kImportReportLines).join(LineEnd()) + LineEnd() +
           QStringLiteral("……共%1处错误，以上是前%2处。").arg(total).arg(kImportReportLines);
}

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

}  // namespace excelimport

using namespace excelimport;

ImportCheck::ImportCheck(ExcelWorkbookKind kind, ExcelProgress* progress, int keepLines)
    : m_kind(kind), m_progress(progress), m_keepLines(keepLines)
{}

void ImportCheck::SheetStart(int index, const QString&)
{
    // Worksheets past the layout get -1, which makes Row and SheetEnd ignore them.
    m_sheet = index < ExcelWorkbookLayout(m_kind).size() ? index : -1;
    // Row 1 counts as already seen and is never checked, so the search for skipped rows starts at
    // row 2.
    m_row = 1;
}

// A gap in the row numbers stands for empty rows: when row 7 follows row 3, rows 4 to 6 are
// checked as empty before row 7, which keeps the faults in row order.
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
    // Skipped rows after the last one delivered show up only here, since no later row closes the
    // gap.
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
    // With 31 lines kept and four rules, empty rows 2 to 1001 add 32 faults in the loop up to row
    // 9; the other 992 rows add 3968, giving 4000. The product is taken in 64 bits.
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
        // Counted even when the line is dropped, so the report can give the true total.
        ++m_count;
    }
}

QString ImportCheck::Faults() const
{
    QString faults;
    for (const QString& line : m_lines)
        faults += line + LineEnd();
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
    // The widest worksheet decides, as one column count serves them all.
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
    // The final CR LF leaves an empty last element, which would otherwise count as a fault; an
    // empty list gives an empty report.
    QStringList lines = faults.split(LineEnd());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return FaultReport(lines, lines.size());
}

