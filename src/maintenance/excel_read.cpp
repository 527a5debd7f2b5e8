#include "chat/text_trim.h"
#include "maintenance/excel_read.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <orcus/exception.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include "maintenance/excel_zip_directory.h"

namespace ss = orcus::spreadsheet;

namespace {

// The error numbers of a refused workbook (the reader's own; the check pass shows them in the
// program's error format).
constexpr int kReadErrorNumber = 1004;

QString FromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Ends reading with a message; thrown from inside the library's callbacks and caught at the top.
struct Refusal {
    QString message;
};

class Strings : public ss::iface::import_shared_strings {
public:
    explicit Strings(const WorkbookReadLimits& limits) : m_limits(limits) {}
    size_t append(std::string_view s) override
    {
        m_texts.push_back(FromUtf8(s));
        return m_texts.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        const QString text = FromUtf8(s);
        auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        m_texts.push_back(text);
        m_index.insert(text, m_texts.size() - 1);
        return m_texts.size() - 1;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { m_segments += FromUtf8(s); }
    size_t commit_segments() override
    {
        m_texts.push_back(m_segments);
        m_segments.clear();
        return m_texts.size() - 1;
    }
    // The string at index, or null for an index out of range.
    const QString* At(size_t index) const { return index < m_texts.size() ? &m_texts[index] : nullptr; }

private:
    const WorkbookReadLimits& m_limits;
    std::vector<QString> m_texts;
    QHash<QString, size_t> m_index;
    QString m_segments;
};

}  // namespace

// Plain decimal text of a number: whole numbers without a fraction, no exponent, at most 15
// significant digits (as a spreadsheet shows a general number).
QString NumberCellText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        text = QString::number(value, 'f', qMax(0, 14 - magnitude));
    }
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

namespace {

// Puts a cell's text at (row, col), 0-based; beyond the limits the workbook is refused.
void PutCell(SheetTexts& texts, qint64 row, qint64 col, const QString& text, const WorkbookReadLimits& limits)
{
    if (row < 0 || col < 0)
        return;
    if (row >= limits.maxRows || col >= limits.maxColumns)
        throw Refusal{QStringLiteral("工作表“%1”的行数或列数超出限制").arg(texts.name)};
    if (text.isEmpty() && (row >= texts.rows.size() || col >= texts.rows[row].size()))
        return;
    if (row >= texts.rows.size())
        texts.rows.resize(row + 1);
    QStringList& cells = texts.rows[row];
    if (col >= cells.size())
        cells.resize(col + 1);
    cells[col] = text;
}

class Sheet;

class Formula : public ss::iface::import_formula {
public:
    explicit Formula(Sheet& sheet) : m_sheet(sheet) {}
    void set_position(ss::row_t row, ss::col_t col) override
    {
        m_row = row;
        m_col = col;
        m_result.clear();
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_result = FromUtf8(value); }
    void set_result_value(double value) override { m_result = NumberCellText(value); }
    void set_result_bool(bool value) override { m_result = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    void set_result_empty() override { m_result.clear(); }
    void commit() override;

private:
    Sheet& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    QString m_result;
};

class Sheet : public ss::iface::import_sheet {
public:
    Sheet(SheetTexts& texts, const Strings& strings, const WorkbookReadLimits& limits)
        : m_texts(texts), m_strings(strings), m_limits(limits), m_formula(*this)
    {
    }
    ss::iface::import_formula* get_formula() override { return &m_formula; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override { Put(row, col, FromUtf8(s)); }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        const QString* text = m_strings.At(sindex);
        if (!text)
            throw Refusal{QStringLiteral("工作表“%1”第%2行引用了不存在的字符串").arg(m_texts.name).arg(row + 1)};
        Put(row, col, *text);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { Put(row, col, NumberCellText(value)); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override
    {
        Put(row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        QString text = QString::asprintf("%04d-%02d-%02d", year, month, day);
        if (hour || minute || second)
            text += QString::asprintf(" %02d:%02d:%02d", hour, minute, int(second));
        Put(row, col, text);
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override
    {
        ss::range_size_t size;
        size.rows = m_limits.maxRows;
        size.columns = m_limits.maxColumns;
        return size;
    }

    void Put(ss::row_t row, ss::col_t col, const QString& text) { PutCell(m_texts, row, col, text, m_limits); }

private:
    SheetTexts& m_texts;
    const Strings& m_strings;
    const WorkbookReadLimits& m_limits;
    Formula m_formula;
};

void Formula::commit()
{
    m_sheet.Put(m_row, m_col, m_result);
}

// Cell addresses in A1 notation ("B12", "$B$12", "A1:C3"), as the reader resolves the
// addresses of cells and dimensions. Not an address: the workbook is refused.
class Addresses : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        ss::src_address_t at{0, 0, 0};
        size_t i = 0;
        auto skipDollar = [&] {
            if (i < address.size() && address[i] == '$')
                ++i;
        };
        skipDollar();
        long column = 0;
        const size_t letters = i;
        while (i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && column <= 1000000)
            column = column * 26 + (address[i++] - 'A' + 1);
        skipDollar();
        long row = 0;
        const size_t digits = i;
        while (i < address.size() && address[i] >= '0' && address[i] <= '9' && row <= 100000000)
            row = row * 10 + (address[i++] - '0');
        if (i == letters || i == digits || i != address.size() || column == 0 || row == 0)
            throw Refusal{QStringLiteral("Excel文件中有无效的单元格地址：") + FromUtf8(address)};
        at.row = ss::row_t(row - 1);
        at.column = ss::col_t(column - 1);
        return at;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        ss::src_range_t r;
        r.first = resolve_address(range.substr(0, colon));
        r.last = colon == std::string_view::npos ? r.first : resolve_address(range.substr(colon + 1));
        return r;
    }
};

class Factory : public ss::iface::import_factory {
public:
    explicit Factory(const WorkbookReadLimits& limits) : m_limits(limits), m_strings(limits) {}
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &m_addresses;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        m_texts.push_back(std::make_unique<SheetTexts>());
        m_texts.back()->name = FromUtf8(name);
        m_sheets.push_back(std::make_unique<Sheet>(*m_texts.back(), m_strings, m_limits));
        return m_sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString wanted = FromUtf8(name);
        for (size_t i = 0; i < m_texts.size(); ++i) {
            if (m_texts[i]->name == wanted)
                return m_sheets[i].get();
        }
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    // The worksheets read, in workbook order.
    WorkbookTexts Take()
    {
        WorkbookTexts book;
        for (auto& texts : m_texts)
            book.sheets.push_back(std::move(*texts));
        return book;
    }

private:
    const WorkbookReadLimits& m_limits;
    Strings m_strings;
    Addresses m_addresses;
    std::vector<std::unique_ptr<SheetTexts>> m_texts;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};

// ---- what the library's reader leaves out --------------------------------------------------
// liborcus passes on neither inline strings, nor the stored result of a formula giving a truth
// value, nor cells holding an error value. One more look at the worksheet parts (through the
// library's zip reader, with the stream reader of Qt) fills those texts in and refuses a
// workbook with an error value.

QByteArray ZipEntry(const orcus::zip_archive& zip, const QString& name)
{
    std::vector<unsigned char> bytes;
    if (!zip.read_file_entry(name.toStdString(), bytes))
        return QByteArray();
    // The zip reader ends every entry's bytes with a NUL of its own.
    if (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The worksheet parts in workbook order ("xl/worksheets/sheet1.xml", ...).
QStringList SheetParts(const orcus::zip_archive& zip)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(ZipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QStringList parts;
    QXmlStreamReader book(ZipEntry(zip, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : book.attributes()) {
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            }
            parts << targets.value(id);
        }
    }
    return parts;
}

void FillWhatTheLibraryLeaves(const QString& path, WorkbookTexts& book, const WorkbookReadLimits& limits)
{
    orcus::zip_archive_stream_fd stream(QFile::encodeName(path).constData());
    orcus::zip_archive zip(&stream);
    zip.load();
    const QStringList parts = SheetParts(zip);
    Addresses addresses;
    for (qsizetype i = 0; i < parts.size() && i < book.sheets.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        SheetTexts& texts = book.sheets[i];
        QXmlStreamReader xml(ZipEntry(zip, parts[i]));
        QString ref, type, value, inlineText;
        bool formula = false;
        int depthInString = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                if (name == QLatin1String("c")) {
                    ref = xml.attributes().value(QLatin1String("r")).toString();
                    type = xml.attributes().value(QLatin1String("t")).toString();
                    value.clear();
                    inlineText.clear();
                    formula = false;
                } else if (name == QLatin1String("f")) {
                    formula = true;
                } else if (name == QLatin1String("v")) {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (name == QLatin1String("is")) {
                    ++depthInString;
                } else if (name == QLatin1String("t") && depthInString > 0) {
                    inlineText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            } else if (xml.isEndElement()) {
                const auto name = xml.name();
                if (name == QLatin1String("is")) {
                    --depthInString;
                } else if (name == QLatin1String("c") && !ref.isEmpty()) {
                    const bool error = type == QLatin1String("e");
                    const bool inlineString = type == QLatin1String("inlineStr");
                    const bool truthResult = type == QLatin1String("b") && formula;
                    if (error || inlineString || truthResult) {
                        const ss::src_address_t at = addresses.resolve_address(ref.toStdString());
                        if (error)
                            throw Refusal{QStringLiteral("工作表“%1”第%2行有错误值%3").arg(texts.name).arg(at.row + 1).arg(value)};
                        const QString text = inlineString ? inlineText
                                                          : (value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                                                   : QStringLiteral("FALSE"));
                        PutCell(texts, at.row, at.column, text, limits);
                    }
                }
            }
        }
        if (xml.hasError())
            throw Refusal{QStringLiteral("工作表“%1”的内容无法读取：").arg(texts.name) + xml.errorString()};
    }
}

WorkbookReadResult Refused(const QString& message)
{
    WorkbookReadResult result;
    result.errorNumber = kReadErrorNumber;
    result.error = message;
    return result;
}

}  // namespace

QString SheetTexts::Cell(int row, int column) const
{
    if (row < 1 || row > rows.size())
        return QString();
    const QStringList& cells = rows[row - 1];
    if (column < 1 || column > cells.size())
        return QString();
    return TrimSpaces(cells[column - 1]);
}

WorkbookReadResult ReadWorkbookTexts(const QString& path, const WorkbookReadLimits& limits)
{
    const QString checked = CheckWorkbookArchive(path, limits);
    if (!checked.isEmpty())
        return Refused(checked);
    WorkbookReadResult result;
    try {
        Factory factory(limits);
        orcus::orcus_xlsx reader(&factory);
        reader.read_file(QFile::encodeName(path).toStdString());
        result.book = factory.Take();
        FillWhatTheLibraryLeaves(path, result.book, limits);
    } catch (const Refusal& refusal) {
        return Refused(refusal.message);
    } catch (const std::exception& e) {
        return Refused(QStringLiteral("无法读取Excel文件：") + QString::fromUtf8(e.what()));
    } catch (...) {
        return Refused(QStringLiteral("无法读取Excel文件"));
    }
    if (result.book.sheets.isEmpty())
        return Refused(QStringLiteral("Excel文件中没有工作表"));
    return result;
}
