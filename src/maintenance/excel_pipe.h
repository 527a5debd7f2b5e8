#pragma once
// The rows of a workbook as the reading program (quorvel-xlsx-reader) sends them to the program
// over a pipe, and the program's side that takes them back. Each record is its payload's length
// (4 bytes, little-endian) and the payload: a type byte and its fields; a text is its UTF-8
// length (4 bytes) and bytes. The taking side trusts nothing: every number and count a record
// carries is held to the limits the program handed the reader (worksheets asked for, rows,
// columns, text sizes) before anything is passed on, so no sink ever loops or allocates on a
// number the reader made up. A record that does not fit its type, a row out of order or past the
// row limit, more columns or a longer text than allowed ends the read as unreadable.
#include <QByteArray>
#include <cstdio>

#include "maintenance/excel_parse.h"

// Writes what the reader finds to `out` (the reading program's standard output).
class PipeRowWriter : public WorkbookRowSink {
public:
    explicit PipeRowWriter(std::FILE* out) : m_out(out) {}
    void Book(int count) override;
    void SheetStart(int index, const QString& name) override;
    void Row(int row, const QStringList& cells) override;
    void SheetEnd(int lastRow) override;
    void Progress(int percent) override;
    // The last record: the reader's verdict. False when the pipe could not take it.
    bool Finish(const WorkbookReadError& result);

private:
    void Send(char type, const QByteArray& fields, bool flush = false);
    std::FILE* m_out;
};

// The longest worksheet name the reader passes on (it refuses a workbook naming a longer one), and
// the longest message its verdict may carry (a worksheet's name and a reason).
constexpr int kPipeMaxSheetNameChars = 4096;
constexpr int kPipeMaxMessageChars = 4 * kPipeMaxSheetNameChars;

// Takes the records back and passes them to a sink. `options` are those the reader was started
// with: what it may send is held to them.
class PipeRowDecoder {
public:
    PipeRowDecoder(WorkbookRowSink& sink, const WorkbookReadOptions& options);
    enum class State {
        More,    // every complete record passed on; more bytes wanted
        Done,    // the verdict arrived (result())
        Broken,  // a record that does not fit: the read is unreadable
    };
    // Takes the next bytes of the pipe. The sink's exceptions pass through.
    State Feed(const QByteArray& bytes);
    State state() const { return m_state; }
    const WorkbookReadError& result() const { return m_result; }

private:
    bool Take(char type, const char* data, qint64 size);

    WorkbookRowSink& m_sink;
    int m_maxSheets;     // worksheets asked for
    int m_maxColumns;    // cells a row may carry
    int m_maxRows;       // the highest row number
    int m_maxCellChars;  // one cell's text, in UTF-16 units
    int m_maxBook;       // worksheets a workbook may declare
    QByteArray m_buffer;
    qsizetype m_at = 0;
    State m_state = State::More;
    WorkbookReadError m_result;
    int m_sheet = -1;  // the worksheet open, -1 between worksheets
    int m_sheets = 0;  // worksheets begun
    int m_lastRow = 0;
    int m_bookSheets = 0;  // worksheets the workbook declared
    int m_percent = -1;    // the last progress passed on
    bool m_book = false;
};
