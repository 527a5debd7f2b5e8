#include "maintenance/excel_pipe.h"

#include <QStringList>
#include <cstring>

namespace {

constexpr qint64 kMaxRecord = 64LL * 1024 * 1024;

void Put32(QByteArray& out, quint32 v)
{
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

void PutText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Put32(out, quint32(utf8.size()));
    out.append(utf8);
}

// Reads the fields of one payload, every read checked against its end.
class Fields {
public:
    Fields(const char* data, qint64 size) : m_data(data), m_size(size) {}
    bool U32(quint32& v)
    {
        if (m_size - m_at < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_data + m_at);
        v = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_at += 4;
        return true;
    }
    // A text of at most `maxChars` UTF-16 units. Its byte length is held to the most those units
    // can take in UTF-8 (three bytes each) before anything is decoded.
    bool Text(QString& text, int maxChars)
    {
        quint32 size = 0;
        if (!U32(size) || m_size - m_at < qint64(size) || qint64(size) > 3 * qint64(qMax(0, maxChars)))
            return false;
        text = QString::fromUtf8(m_data + m_at, qsizetype(size));
        m_at += size;
        return text.size() <= maxChars;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_at = 0;
};

}  // namespace

void PipeRowWriter::Send(char type, const QByteArray& fields, bool flush)
{
    QByteArray record;
    Put32(record, quint32(fields.size() + 1));
    record.append(type).append(fields);
    std::fwrite(record.constData(), 1, size_t(record.size()), m_out);
    if (flush)
        std::fflush(m_out);
}

void PipeRowWriter::Book(int count)
{
    QByteArray f;
    Put32(f, quint32(count));
    Send('B', f);
}

void PipeRowWriter::SheetStart(int index, const QString& name)
{
    QByteArray f;
    Put32(f, quint32(index));
    PutText(f, name);
    Send('S', f);
}

void PipeRowWriter::Row(int row, const QStringList& cells)
{
    QByteArray f;
    Put32(f, quint32(row));
    Put32(f, quint32(cells.size()));
    for (const QString& cell : cells)
        PutText(f, cell);
    Send('R', f);
}

void PipeRowWriter::SheetEnd(int lastRow)
{
    QByteArray f;
    Put32(f, quint32(lastRow));
    Send('E', f, true);
}

void PipeRowWriter::Progress(int percent)
{
    QByteArray f;
    Put32(f, quint32(percent));
    Send('P', f, true);
}

bool PipeRowWriter::Finish(const WorkbookReadError& result)
{
    QByteArray f;
    Put32(f, quint32(result.ok() ? 0 : result.number));
    PutText(f, result.message);
    Send('D', f, true);
    return !std::ferror(m_out);
}

PipeRowDecoder::PipeRowDecoder(WorkbookRowSink& sink, const WorkbookReadOptions& options)
    : m_sink(sink),
      m_maxSheets(qMax(0, options.sheets)),
      m_maxColumns(qMax(0, qMin(options.columns, options.limits.maxColumns))),
      m_maxRows(qMax(0, options.limits.maxRows)),
      m_maxCellChars(qMax(0, options.limits.maxCellChars)),
      m_maxBook(qMax(0, options.limits.maxEntries))
{}

PipeRowDecoder::State PipeRowDecoder::Feed(const QByteArray& bytes)
{
    if (m_state != State::More)
        return m_state;
    m_buffer.append(bytes);
    while (m_state == State::More) {
        const qsizetype available = m_buffer.size() - m_at;
        if (available < 4)
            break;
        quint32 size = 0;
        Fields(m_buffer.constData() + m_at, 4).U32(size);
        if (size < 1 || size > kMaxRecord) {
            m_state = State::Broken;
            break;
        }
        if (available - 4 < qsizetype(size))
            break;
        const char* payload = m_buffer.constData() + m_at + 4;
        m_at += 4 + size;
        if (!Take(payload[0], payload + 1, size - 1))
            m_state = State::Broken;
    }
    // Drop what was taken once it is most of the buffer.
    if (m_at > 0 && m_at * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    return m_state;
}

bool PipeRowDecoder::Take(char type, const char* data, qint64 size)
{
    Fields f(data, size);
    quint32 number = 0;
    QString text;
    switch (type) {
    case 'B':
        // The reader refuses a workbook declaring more worksheets than it may hold parts.
        if (m_book || !f.U32(number) || !f.AtEnd() || number > quint32(m_maxBook))
            return false;
        m_book = true;
        m_bookSheets = int(number);
        m_sink.Book(m_bookSheets);
        return true;
    case 'S':
        // Worksheets come in order, only those the workbook declared and the program asked for.
        if (!m_book || m_sheet >= 0 || !f.U32(number) || !f.Text(text, kPipeMaxSheetNameChars) || !f.AtEnd() ||
            number != quint32(m_sheets) || m_sheets >= qMin(m_bookSheets, m_maxSheets))
            return false;
        m_sheet = m_sheets++;
        m_lastRow = 0;
        m_sink.SheetStart(m_sheet, text);
        return true;
    case 'R': {
        // A row number rises and stays within the row limit; a row carries no more cells than
        // asked for, each within the cell limit. Checked here, before a sink walks the rows
        // between two numbers or keeps a text.
        quint32 count = 0;
        if (m_sheet < 0 || !f.U32(number) || !f.U32(count) || number <= quint32(m_lastRow) ||
            number > quint32(m_maxRows) || count > quint32(m_maxColumns) || count > quint32(size))
            return false;
        QStringList cells;
        cells.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            if (!f.Text(text, m_maxCellChars))
                return false;
            cells << text;
        }
        if (!f.AtEnd())
            return false;
        m_lastRow = int(number);
        m_sink.Row(m_lastRow, cells);
        return true;
    }
    case 'E':
        if (m_sheet < 0 || !f.U32(number) || !f.AtEnd() || number != quint32(m_lastRow))
            return false;
        m_sheet = -1;
        m_sink.SheetEnd(int(number));
        return true;
    case 'P':
        // The share read only grows: at most 101 of these in a whole read.
        if (!f.U32(number) || !f.AtEnd() || number > 100 || int(number) <= m_percent)
            return false;
        m_percent = int(number);
        m_sink.Progress(m_percent);
        return true;
    case 'D':
        if (!f.U32(number) || !f.Text(text, kPipeMaxMessageChars) || !f.AtEnd() || number > quint32(INT_MAX))
            return false;
        // A clean end comes after every worksheet asked for that the workbook holds.
        if (text.isEmpty() && (m_sheet >= 0 || !m_book || m_sheets != qMin(m_bookSheets, m_maxSheets)))
            return false;
        m_result = {int(number), text};
        m_state = State::Done;
        return true;
    default: return false;
    }
}
