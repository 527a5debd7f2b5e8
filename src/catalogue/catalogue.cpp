#include "catalogue/catalogue.h"

#include "catalogue/catalogue_match.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

const CatalogueRows CatalogueSnapshot::kEmpty;
const QString SqlValue::kNoText;

CatalogueTable TableOf(QueryRowKind kind)
{
    switch (kind) {
    case QueryRowKind::Knowledge: return CatalogueTable::Knowledge;
    case QueryRowKind::Simple: return CatalogueTable::Simple;
    case QueryRowKind::Affair:
    case QueryRowKind::Express: return CatalogueTable::Type;
    case QueryRowKind::File: return CatalogueTable::File;
    case QueryRowKind::Tool: return CatalogueTable::Tools;
    case QueryRowKind::Personal: return CatalogueTable::Personal;
    }
    return CatalogueTable::Knowledge;
}

// ---- values ----------------------------------------------------------------------------------

SqlValue SqlValue::Integer(int64_t v)
{
    SqlValue s;
    // In place when the value keeps its sign through the shift (63 bits); on the heap otherwise.
    if (((v << 1) >> 1) == v)
        s.m_bits = (uintptr_t(v) << 1) | 1u;
    else {
        auto* o = new Odd;
        o->cls = Number;
        o->isInteger = true;
        o->i = v;
        s.m_bits = reinterpret_cast<uintptr_t>(o);
    }
    return s;
}

SqlValue SqlValue::Real(double v)
{
    auto* o = new Odd;
    o->cls = Number;
    o->isInteger = false;
    o->r = v;
    return FromOdd(o);
}

SqlValue SqlValue::OfText(Class cls, const QString& text)
{
    auto* o = new Odd;
    o->cls = cls;
    o->text = text;
    return FromOdd(o);
}

// ---- entries ---------------------------------------------------------------------------------

void CatalogueEntryTexts::parts(const QString* (&out)[CatalogueEntry::kFields]) const
{
    using E = CatalogueEntry;
    out[E::kName] = &name;
    out[E::kPycode] = &pycodeFolded;
    out[E::kNameFolded] = nameFolded != name ? &nameFolded : nullptr;
    out[E::kFlagText] = &flagText;
    out[E::kUrl] = &url;
    out[E::kExtra] = &extra;
}

void CatalogueEntryTexts::applyTo(CatalogueEntry& e) const
{
    using E = CatalogueEntry;
    const QString* parts[E::kFields] = {};
    this->parts(parts);
    qsizetype total = 0;
    for (const QString* p : parts)
        total += p ? p->size() : 0;
    QString texts;
    texts.reserve(total);
    for (int k = 0; k < E::kFields; ++k) {
        if (parts[k])
            texts += *parts[k];
        if (k < E::kFields - 1)
            e.m_ends[k] = uint32_t(texts.size());
    }
    texts.squeeze();
    e.m_texts = std::move(texts);
}

void CatalogueTableTexts::add(const CatalogueEntryTexts& texts, CatalogueEntry& e)
{
    using E = CatalogueEntry;
    const QString* parts[E::kFields] = {};
    texts.parts(parts);
    qsizetype size = 0;
    for (const QString* p : parts)
        size += p ? p->size() : 0;
    // A new block when the row's texts and their null do not fit in the room left.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size + 1) {
        if (!m_blocks.empty())
            m_blocks.back().squeeze();  // a block of its own for a long row, or the room a row left
        QString block;
        block.reserve(std::max(kBlockChars, size + 1));
        m_blocks.push_back(std::move(block));
    }
    QString& block = m_blocks.back();
    const qsizetype start = block.size();
    for (int k = 0; k < E::kFields; ++k) {
        if (parts[k])
            block += *parts[k];
        if (k < E::kFields - 1)
            e.m_ends[k] = uint32_t(block.size() - start);
    }
    block += QChar(u'\0');
    m_places.push_back({uint32_t(m_blocks.size() - 1), uint32_t(start), uint32_t(size)});
}

void CatalogueTableTexts::share(std::vector<CatalogueEntry>& rows)
{
    Q_ASSERT(rows.size() == m_places.size());
    if (!m_blocks.empty())
        m_blocks.back().squeeze();
    for (size_t i = 0; i < m_places.size() && i < rows.size(); ++i) {
        // A string over the row's part of its block's texts (less the null after it); it keeps
        // the whole block alive.
        const Place& place = m_places[i];
        QString::DataPointer d = m_blocks[place.block].data_ptr();
        d.ptr += place.start;
        d.size = place.size;
        rows[i].m_texts = QString(std::move(d));
    }
    m_blocks.clear();
    m_places.clear();
}

QString CatalogueEntry::name() const
{
    const uint32_t b = begin(kName);
    if (b == 0)
        return m_texts;
    // The name is the string's last part: a string that shares the row's texts from the name's
    // start keeps the terminating null of the whole, as every QString does.
    QString::DataPointer d = m_texts.data_ptr();
    if (!d.d_ptr())
        return field(kName);
    d.ptr += b;
    d.size -= b;
    return QString(std::move(d));
}

void CatalogueEntry::setName(const QString& name, const QString& folded)
{
    CatalogueEntryTexts t{name, folded, field(kPycode), flagText(), url(), extra()};
    t.applyTo(*this);
}

void CatalogueEntry::setField(Field p, const QString& text)
{
    const QString n = field(kName);
    CatalogueEntryTexts t{n, hasFoldedName() ? field(kNameFolded) : n, field(kPycode), flagText(), url(), extra()};
    QString* target[kFields] = {};
    target[kName] = &t.name;
    target[kPycode] = &t.pycodeFolded;
    target[kNameFolded] = &t.nameFolded;
    target[kFlagText] = &t.flagText;
    target[kUrl] = &t.url;
    target[kExtra] = &t.extra;
    *target[p] = text;
    t.applyTo(*this);
}

namespace {

// UTF-16 code units put into code-point order: surrogates (U+10000 and up) after U+E000..U+FFFF.
inline uint32_t CodePointOrder(char16_t c)
{
    if (c >= 0xD800)
        return c >= 0xE000 ? c - 0x800u : c + 0x2000u;
    return c;
}

int CompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.utf16());
    for (qsizetype k = 0; k < n; ++k) {
        if (pa[k] != pb[k])
            return CodePointOrder(pa[k]) < CodePointOrder(pb[k]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNumbers(const SqlValue& a, const SqlValue& b)
{
    if (a.isInteger() && b.isInteger()) {
        const int64_t x = a.integer(), y = b.integer();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // An integer against a real: compared by value, as SQLite does (exact for |i| < 2^53).
    const long double x = a.isInteger() ? (long double)a.integer() : (long double)a.real();
    const long double y = b.isInteger() ? (long double)b.integer() : (long double)b.real();
    if (std::isnan((double)x) || std::isnan((double)y))
        return 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

int SqlValue::Compare(const SqlValue& a, const SqlValue& b)
{
    // Two integers in place (nearly every value): compared without looking further.
    if ((a.m_bits & b.m_bits & 1u) != 0) {
        const int64_t x = a.integer(), y = b.integer();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const Class ca = a.cls(), cb = b.cls();
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case Null: return 0;
    case Number: return CompareNumbers(a, b);
    case Text: return CompareText(a.text(), b.text());
    case Blob: return a.text().toLatin1().compare(b.text().toLatin1()) < 0 ? -1 : (a.text() == b.text() ? 0 : 1);
    }
    return 0;
}

bool SqlValue::equalsInteger(int64_t v) const
{
    if (m_bits & 1u)
        return integer() == v;
    if (cls() != Number)
        return false;
    return isInteger() ? integer() == v : (long double)real() == (long double)v;
}

// ---- ordering --------------------------------------------------------------------------------

namespace {

const SqlValue& SerialOf(const CatalogueEntry& e, const QString& column)
{
    if (column == QLatin1String("typeserialnum"))
        return e.typeSerial;
    if (column == QLatin1String("bigserialnum"))
        return e.bigSerial;
    if (column == QLatin1String("littleserialnum"))
        return e.littleSerial;
    if (column == QLatin1String("commonserialnum"))
        return e.commonSerial;
    return e.serial;
}

}  // namespace

void SortCatalogueIndices(const CatalogueRows& rows, std::vector<uint32_t>& indices,
                          const QString& serialColumn, Settings::SortOrder order)
{
    // The indices come in the order the rows were read; a stable sort keeps that order for ties.
    // Ids are unique, so for either order of ids the order read is already (or reversed) the answer
    // unless a caller passed the indices in another order.
    auto idAsc = [&](uint32_t a, uint32_t b) { return rows[a].id < rows[b].id; };
    if (order == Settings::SortOrder::IdDescending) {
        if (std::is_sorted(indices.begin(), indices.end(), idAsc))
            std::reverse(indices.begin(), indices.end());
        else
            std::stable_sort(indices.begin(), indices.end(),
                             [&](uint32_t a, uint32_t b) { return rows[a].id > rows[b].id; });
    } else if (order == Settings::SortOrder::LastUsedFirst) {
        std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) {
            return SqlValue::Compare(rows[a].useTime, rows[b].useTime) > 0;
        });
    } else if (order == Settings::SortOrder::Custom) {
        const QString column = serialColumn;
        std::stable_sort(indices.begin(), indices.end(), [&](uint32_t a, uint32_t b) {
            return SqlValue::Compare(SerialOf(rows[a], column), SerialOf(rows[b], column)) < 0;
        });
    } else if (!std::is_sorted(indices.begin(), indices.end(), idAsc)) {
        std::stable_sort(indices.begin(), indices.end(), idAsc);
    }
}

QString FoldAscii(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype k = 0;
    while (k < n && !(p[k] >= u'A' && p[k] <= u'Z'))
        ++k;
    if (k == n)
        return text;
    QString out = text;
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (; k < n; ++k)
        if (q[k] >= u'A' && q[k] <= u'Z')
            q[k] = char16_t(q[k] + 32);
    return out;
}

// ---- the rows of a table ---------------------------------------------------------------------

namespace {

// The most changed rows a table remembers since one it came from (CatalogueRows::ChangedSince):
// testing them beside the earlier answer is still far less than testing every row again after a
// teammate's commit of thousands.
constexpr size_t kChangedRowsKept = size_t(1) << 16;

}  // namespace

CatalogueRows::CatalogueRows(Block rows)
{
    auto block = std::make_shared<const Block>(std::move(rows));
    m_direct = block->data();
    m_size = m_held = block->size();
    m_blocks.push_back(std::move(block));
    findTextRuns();
}

CatalogueRows::Chunk CatalogueRows::TableChunk(std::vector<const CatalogueEntry*> rows)
{
    auto table = std::make_shared<const std::vector<const CatalogueEntry*>>(std::move(rows));
    return Chunk{nullptr, table->data(), std::move(table)};
}

void CatalogueRows::AppendChunks(std::vector<Chunk>& chunks, const std::vector<const CatalogueEntry*>& rows)
{
    for (size_t from = 0; from < rows.size(); from += kChunkRows) {
        const size_t to = std::min(rows.size(), from + kChunkRows);
        size_t i = from + 1;
        while (i < to && rows[i] == rows[from] + (i - from))
            ++i;
        if (i == to)
            chunks.push_back(Chunk{rows[from], nullptr, nullptr});
        else
            chunks.push_back(TableChunk(std::vector<const CatalogueEntry*>(rows.begin() + difference_type(from),
                                                                           rows.begin() + difference_type(to))));
    }
}

CatalogueRows::CatalogueRows(std::vector<std::shared_ptr<const Block>> blocks, std::vector<const CatalogueEntry*> rows)
    : m_blocks(std::move(blocks)), m_size(rows.size())
{
    for (const auto& b : m_blocks)
        m_held += b->size();
    // One block shown whole and in order: read from the block itself, without the pointers.
    if (m_blocks.size() == 1 && m_size == m_held) {
        const CatalogueEntry* block = m_blocks.front()->data();
        size_t i = 0;
        while (i < m_size && rows[i] == block + i)
            ++i;
        if (i == m_size) {
            m_direct = block;
            findTextRuns();
            return;
        }
    }
    AppendChunks(m_chunks, rows);
}

CatalogueRows::CatalogueRows(std::vector<std::shared_ptr<const Block>> blocks, std::vector<Chunk> chunks, size_t size)
    : m_blocks(std::move(blocks)), m_chunks(std::move(chunks)), m_size(size)
{
    for (const auto& b : m_blocks)
        m_held += b->size();
    if (m_blocks.size() == 1 && m_size == m_held && m_size > 0) {
        const CatalogueEntry* block = m_blocks.front()->data();
        bool whole = true;
        for (size_t c = 0; whole && c < m_chunks.size(); ++c)
            whole = m_chunks[c].run == block + (c << kChunkShift);
        if (whole) {
            m_direct = block;
            m_chunks = {};
            findTextRuns();
        }
    }
}

bool CatalogueRows::sharesChunkWith(const CatalogueRows& other, size_t i) const
{
    const size_t c = i >> kChunkShift;
    if (m_direct || other.m_direct || c >= m_chunks.size() || c >= other.m_chunks.size())
        return false;
    const Chunk& a = m_chunks[c];
    const Chunk& b = other.m_chunks[c];
    return a.run ? a.run == b.run : a.table == b.table;
}

const CatalogueEntry& CatalogueRows::at(size_t i) const
{
    if (i >= m_size)
        throw std::out_of_range("CatalogueRows::at");
    return (*this)[i];
}

CatalogueRows CatalogueRows::compacted() const
{
    Block rows;
    rows.reserve(m_size);
    for (size_t i = 0; i < m_size; ++i)
        rows.push_back((*this)[i]);
    CatalogueRows made(std::move(rows));
    made.m_befores.push_back({m_serial, {}});
    for (const Before& b : m_befores)
        if (made.m_befores.size() < kBeforesKept)
            made.m_befores.push_back(b);
    return made;
}

std::shared_ptr<CatalogueRows> CatalogueRows::Laid(CatalogueRows made, bool compactLater)
{
    if (compactLater ? made.rowsLeftOver() > made.m_size : made.wantsCompactingRows())
        return std::make_shared<CatalogueRows>(made.compacted());
    if (made.m_blocks.size() > kBlocksAtMost && !made.m_direct) {
        // Many small blocks beside a large one (a patch each): their rows shown go into one block,
        // the large one stays shared, and so does every chunk that points into it alone.
        const auto largest = std::max_element(made.m_blocks.begin(), made.m_blocks.end(),
                                              [](const auto& a, const auto& b) { return a->size() < b->size(); });
        const CatalogueEntry* begin = (*largest)->data();
        const CatalogueEntry* end = begin + (*largest)->size();
        const auto outside = [&](const CatalogueEntry* row) { return row < begin || row >= end; };
        size_t outsideRows = 0;
        for (size_t c = 0; c < made.m_chunks.size(); ++c) {
            const Chunk& k = made.m_chunks[c];
            const size_t n = std::min(kChunkRows, made.m_size - (c << kChunkShift));
            if (k.run)
                outsideRows += outside(k.run) ? n : 0;
            else
                outsideRows += size_t(std::count_if(k.rows, k.rows + n, outside));
        }
        auto gathered = std::make_shared<Block>();
        gathered->reserve(outsideRows);
        for (size_t c = 0; c < made.m_chunks.size(); ++c) {
            Chunk& k = made.m_chunks[c];
            const size_t n = std::min(kChunkRows, made.m_size - (c << kChunkShift));
            if (k.run ? !outside(k.run) : std::none_of(k.rows, k.rows + n, outside))
                continue;
            std::vector<const CatalogueEntry*> rows(n);
            for (size_t j = 0; j < n; ++j) {
                const CatalogueEntry* row = k.run ? k.run + j : k.rows[j];
                if (outside(row)) {
                    gathered->push_back(*row);
                    row = &gathered->back();  // never moved: the room was reserved
                }
                rows[j] = row;
            }
            k = TableChunk(std::move(rows));
        }
        std::vector<std::shared_ptr<const Block>> kept{*largest};
        if (!gathered->empty())
            kept.push_back(std::move(gathered));
        return std::make_shared<CatalogueRows>(CatalogueRows(std::move(kept), std::move(made.m_chunks), made.m_size));
    }
    return std::make_shared<CatalogueRows>(std::move(made));
}

std::shared_ptr<const CatalogueRows> CatalogueRows::Patched(const CatalogueRows& held, const std::vector<int64_t>& ids,
                                                            const std::vector<std::optional<CatalogueEntry>>& now,
                                                            bool compactLater)
{
    auto changed = std::make_shared<Block>();
    changed->reserve(size_t(std::count_if(now.begin(), now.end(), [](const auto& row) { return row.has_value(); })));
    for (const std::optional<CatalogueEntry>& row : now)
        if (row)
            changed->push_back(*row);
    // Where each id is among the held rows; rows put in place keep every other row's place up to
    // the first row added or gone (`moved`): the chunks before it are shared, but those a row of
    // theirs changes in.
    std::vector<size_t> at(ids.size());
    std::vector<uint32_t> inPlace;  // the places of the rows changed in place
    size_t moved = held.size();
    {
        size_t from = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            const auto it = std::lower_bound(held.begin() + difference_type(from), held.end(), ids[i],
                                             [](const CatalogueEntry& e, int64_t id) { return e.id < id; });
            at[i] = from = size_t(it - held.begin());
            const bool there = from < held.size() && held[from].id == ids[i];
            if (there != bool(now[i]) && moved == held.size())
                moved = from;
            if (there && now[i])
                inPlace.push_back(uint32_t(from));
        }
    }
    const size_t firstMoved = moved >> kChunkShift;  // the chunk from which on the rows are laid anew
    std::vector<Chunk> chunks;
    chunks.reserve(held.m_direct || held.m_chunks.empty() ? (held.size() + kChunkRows - 1) / kChunkRows + 1
                                                          : held.m_chunks.size() + 1);
    size_t i = 0, next = 0;
    for (size_t c = 0; c < firstMoved; ++c) {
        const size_t end = (c + 1) << kChunkShift;
        if (i == ids.size() || at[i] >= end) {
            chunks.push_back(held.chunk(c));
            continue;
        }
        // Rows of this chunk changed in place.
        std::vector<const CatalogueEntry*> rows;
        rows.reserve(kChunkRows);
        for (size_t j = c << kChunkShift; j < end; ++j)
            rows.push_back(&held[j]);
        for (; i < ids.size() && at[i] < end; ++i)
            if (now[i]) {
                rows[at[i] - (c << kChunkShift)] = &(*changed)[next++];
            }
        chunks.push_back(TableChunk(std::move(rows)));
    }
    // From the first chunk whose rows move on: laid anew, the held rows' pointers merged with the
    // changed ones.
    std::vector<const CatalogueEntry*> rows;
    const size_t start = std::min(held.size(), firstMoved << kChunkShift);
    rows.reserve(held.size() - start + changed->size());
    size_t from = start;
    for (; i < ids.size(); ++i) {
        for (; from < at[i]; ++from)
            rows.push_back(&held[from]);
        if (from < held.size() && held[from].id == ids[i])
            ++from;
        if (now[i])
            rows.push_back(&(*changed)[next++]);
    }
    for (; from < held.size(); ++from)
        rows.push_back(&held[from]);
    const size_t size = start + rows.size();
    AppendChunks(chunks, rows);
    std::vector<std::shared_ptr<const Block>> blocks = held.m_blocks;
    if (!changed->empty())
        blocks.push_back(std::move(changed));
    std::shared_ptr<CatalogueRows> result = Laid(CatalogueRows(std::move(blocks), std::move(chunks), size), compactLater);
    if (moved == held.size()) {
        // Every row held kept its place: what a search of `held` (or of a table it came from the
        // same way) found still answers this table but for the rows changed or added.
        std::vector<uint32_t> changedNow = std::move(inPlace);
        for (size_t p = held.size(); p < size; ++p)
            changedNow.push_back(uint32_t(p));
        if (changedNow.size() <= kChangedRowsKept) {
            result->m_befores.push_back({held.m_serial, changedNow});
            for (const Before& b : held.m_befores) {
                if (result->m_befores.size() >= kBeforesKept)
                    break;
                std::vector<uint32_t> both;
                std::set_union(b.changed.begin(), b.changed.end(), changedNow.begin(), changedNow.end(),
                               std::back_inserter(both));
                if (both.size() > kChangedRowsKept)
                    break;
                result->m_befores.push_back({b.serial, std::move(both)});
            }
        }
    }
    return result;
}

void CatalogueRows::findTextRuns()
{
    m_textRuns.clear();
    for (uint32_t i = 0; i < m_size; ++i) {
        const std::u16string_view texts = m_direct[i].texts();
        size_t lastNull = 0;
        const bool alone = CountNulls(texts.data(), texts.size(), lastNull) > 0;
        if (!alone && !m_textRuns.empty()) {
            // Right after the run's last row and the null that ends its texts (a null read in the
            // run's own string: the texts of a row read on their own end in the string's null).
            TextRun& run = m_textRuns.back();
            if (!run.alone && run.texts[run.chars] == u'\0' && run.texts + run.chars + 1 == texts.data()) {
                run.chars += 1 + texts.size();
                ++run.rows;
                continue;
            }
        }
        m_textRuns.push_back({texts.data(), texts.size(), i, 1, alone});
    }
    // Rows whose texts are strings of their own (rows made one by one) gain nothing from runs of
    // one row each, which would take more memory than the look through them saves: tested as rows.
    if (m_textRuns.size() > m_size / 4 + 64) {
        m_textRuns.clear();
        m_textRuns.shrink_to_fit();
    }
}

template <class Match, class Take, class Stop>
bool CatalogueRows::findInTexts(const Match& match, bool nameOnly, Take take, Stop stop) const
{
    if (!m_direct || (m_textRuns.empty() && m_size > 0))
        return false;
    const size_t length = match.size();
    // A run's places where the text is found, each with its row and its place in the row's texts:
    // gathered from the texts alone, then tested against their rows (which field each lies in).
    // The rows are read apart from the look through the texts, so that reading one (far from the
    // last in memory) never holds up the next: the reads of many rows go on at once.
    struct Place {
        uint32_t row;
        uint32_t at;
    };
    std::vector<Place> places;
    for (const TextRun& run : m_textRuns) {
        if (stop())
            return true;
        if (run.alone) {
            if (m_direct[run.first].found(match, nameOnly))
                take(run.first);
            continue;
        }
        places.clear();
        // Where the look goes on, and the row whose texts begin at rowStart.
        size_t at = 0, rowStart = 0;
        uint32_t row = run.first;
        while (at <= run.chars) {
            const size_t p = match.Find(run.texts + at, run.chars - at);
            if (p == Match::kNone)
                break;
            const size_t place = at + p;
            // The row the place is in: one on for each null passed since rowStart.
            size_t lastNull = 0;
            if (const size_t passed = CountNulls(run.texts + rowStart, place - rowStart, lastNull)) {
                row += uint32_t(passed);
                rowStart += lastNull + 1;
            }
            places.push_back({row, uint32_t(place - rowStart)});
            at = place + 1;
        }
        constexpr size_t kAhead = 8;  // rows asked for before they are tested
        uint32_t taken = run.first + run.rows;  // no row yet
        for (size_t k = 0; k < places.size(); ++k) {
            if (k + kAhead < places.size())
                __builtin_prefetch(&m_direct[places[k + kAhead].row]);
            const Place& place = places[k];
            if (place.row == taken || !m_direct[place.row].foundAt(place.at, length, nameOnly))
                continue;
            take(place.row);
            taken = place.row;
        }
    }
    return true;
}

bool CatalogueRows::ChangedSince(uint64_t before, std::vector<uint32_t>& changed) const
{
    for (const Before& b : m_befores)
        if (b.serial == before) {
            changed = b.changed;
            return true;
        }
    return false;
}

uint64_t CatalogueRows::NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}



// ---- searching -------------------------------------------------------------------------------

namespace {

bool PassesFilter(const CatalogueQuery& q, const CatalogueEntry& e)
{
    switch (q.kind) {
    case QueryRowKind::Affair:
        if (!e.typeId.equalsInteger(3))
            return false;
        break;
    case QueryRowKind::Express:
        if (!e.typeId.equalsInteger(4))
            return false;
        break;
    default: break;
    }
    switch (q.filter) {
    case CatalogueQuery::Filter::None: return true;
    case CatalogueQuery::Filter::Common: return e.flag.equalsInteger(1);
    case CatalogueQuery::Filter::TypeId: return e.typeId.equalsInteger(q.categoryId);
    case CatalogueQuery::Filter::GoodsId: return e.goodsId.equalsInteger(q.categoryId);
    }
    return true;
}

}  // namespace

// The rows the last searches gave, each with what it asked, so that a keystroke that makes the
// text longer tests only the rows the shorter text gave: a row whose name or initials contain the
// longer text contains the shorter one. Each is tied to the table it searched; a reloaded table is
// another table, and a search of it starts from every row again. The rows are shared, never
// copied: a search running on another thread reads those it starts from while this list changes.
struct Catalogue::Recent {
    using Rows = std::shared_ptr<const std::vector<uint32_t>>;
    struct Entry {
        std::weak_ptr<const CatalogueRows> rows;
        uint64_t serial = 0;  // of `rows`
        QueryRowKind kind = QueryRowKind::Knowledge;
        CatalogueQuery::Filter filter = CatalogueQuery::Filter::None;
        int64_t categoryId = 0;
        QString serialColumn;
        Settings::SortOrder order = Settings::SortOrder::IdAscending;
        bool search = false;
        bool nameOnly = false;
        QString needle;  // folded and trimmed
        Rows indices;    // in the order of the result
    };
    static constexpr size_t kKept = 8;
    std::vector<Entry> entries;  // the most recent last

    static bool SameQuery(const Entry& e, const CatalogueQuery& q)
    {
        return e.kind == q.kind && e.filter == q.filter && e.categoryId == q.categoryId && e.nameOnly == q.nameOnly &&
               e.serialColumn == q.serialColumn && e.order == q.order;
    }
    static bool SameList(const Entry& e, const CatalogueQuery& q,
                         const std::shared_ptr<const CatalogueRows>& rows)
    {
        return SameQuery(e, q) && rows && e.rows.lock() == rows;
    }
    // Rows that hold every row of q's answer, in the answer's order, but for those of `fresh`
    // (rows changed in place or added since the table the rows were found in: a teammate's use
    // counter); null when none are kept.
    Rows candidates(const CatalogueQuery& q, const QString& needle, const std::shared_ptr<const CatalogueRows>& rows,
                    std::vector<uint32_t>& fresh) const
    {
        fresh.clear();
        if (!q.search || !rows)
            return nullptr;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (!SameQuery(*it, q) || !needle.contains(it->needle))
                continue;
            if (SameList(*it, q, rows) || rows->ChangedSince(it->serial, fresh))
                return it->indices;
        }
        return nullptr;
    }
    void keep(const CatalogueQuery& q, const QString& needle,
              const std::shared_ptr<const CatalogueRows>& rows, Rows indices)
    {
        // Only a search's rows are kept: a listing of every row gains nothing from them, and
        // rows kept for every listing hold memory the lists freed.
        if (!rows || !q.search || !indices)
            return;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return SameList(e, q, rows) || e.rows.expired(); }),
                      entries.end());
        if (entries.size() >= kKept)
            entries.erase(entries.begin());
        entries.push_back({rows, rows->serial(), q.kind, q.filter, q.categoryId, q.serialColumn, q.order, q.search, q.nameOnly, needle,
                           std::move(indices)});
    }
};

std::shared_ptr<Catalogue::Recent> Catalogue::NewRecentSearches()
{
    return std::make_shared<Recent>();
}

void Catalogue::ForgetRecentSearches()
{
    m_recent->entries.clear();
}

namespace {

QString FoldedNeedle(const CatalogueQuery& q)
{
    return FoldAscii(q.text.trimmed());
}

}  // namespace

size_t CatalogueSearchPlan::RowsToTest() const
{
    size_t rows = 0;
    for (size_t k = 0; k < queries.size(); ++k)
        rows += k < from.size() && from[k] ? from[k]->size() + (k < fresh.size() ? fresh[k].size() : 0)
                                           : snapshot->table(TableOf(queries[k].kind)).size();
    return rows;
}

CatalogueSearchPlan Catalogue::PlanSearch(const std::vector<CatalogueQuery>& queries)
{
    std::vector<CatalogueTable> tables;
    for (const CatalogueQuery& q : queries)
        tables.push_back(TableOf(q.kind));
    CatalogueSearchPlan plan;
    plan.queries = queries;
    plan.snapshot = Snapshot(tables);
    for (const CatalogueQuery& q : queries) {
        std::vector<uint32_t> fresh;
        plan.from.push_back(
            m_recent->candidates(q, FoldedNeedle(q), plan.snapshot->m_tables[int(TableOf(q.kind))], fresh));
        plan.fresh.push_back(std::move(fresh));
    }
    return plan;
}

void Catalogue::RunSearch(CatalogueSearchPlan& plan, const std::atomic<bool>* cancel)
{
    // How many rows are tested between two looks at `cancel`.
    constexpr uint32_t kCancelStride = 1u << 15;
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    CatalogueResult& result = plan.result;
    result.snapshot = plan.snapshot;
    result.refs.clear();
    plan.found.clear();
    for (size_t k = 0; k < plan.queries.size(); ++k) {
        const CatalogueQuery& q = plan.queries[k];
        const CatalogueRows& rows = plan.snapshot->table(TableOf(q.kind));
        const QString folded = FoldedNeedle(q);
        const FoldedTextMatch needle(
            std::u16string_view(reinterpret_cast<const char16_t*>(folded.utf16()), size_t(folded.size())));
        // A Null column matches nothing; the empty text matches every other value.
        const auto found = [&](const CatalogueEntry& e) { return e.found(needle, q.nameOnly); };
        auto indices = std::make_shared<std::vector<uint32_t>>();
        if (const std::vector<uint32_t>* before = k < plan.from.size() ? plan.from[k].get() : nullptr) {
            // Rows of a longer text, already in order: a subset of a stable sort's answer keeps
            // the order the sort gives that subset.
            const std::vector<uint32_t>* fresh = k < plan.fresh.size() && !plan.fresh[k].empty() ? &plan.fresh[k] : nullptr;
            indices->reserve(before->size() + (fresh ? fresh->size() : 0));
            for (size_t j = 0; j < before->size(); ++j) {
                if (j % kCancelStride == 0 && cancelled())
                    return;
                const uint32_t i = (*before)[j];
                if (fresh && std::binary_search(fresh->begin(), fresh->end(), i))
                    continue;
                if (!q.search || found(rows[i]))
                    indices->push_back(i);
            }
            if (fresh) {
                // The rows changed since: tested as every row is, and the answer sorted again (a
                // changed use counter or number moves its row).
                for (const uint32_t i : *fresh)
                    if (i < rows.size() && PassesFilter(q, rows[i]) && (!q.search || found(rows[i])))
                        indices->push_back(i);
                std::sort(indices->begin(), indices->end());
                SortCatalogueIndices(rows, *indices, q.serialColumn, q.order);
            }
        } else {
            // The type table holds every category kind; a filter on itemid comes first.
            const bool typeRows = q.kind == QueryRowKind::Affair || q.kind == QueryRowKind::Express;
            const bool plain = q.filter == CatalogueQuery::Filter::None && !typeRows;
            indices->reserve(rows.size());
            const uint32_t n = uint32_t(rows.size());
            // Whether the rows found come in ascending id, seen as they are found (their ids are
            // read then, not in a second pass over rows long out of the cache): the orders by id
            // then need no sort.
            bool idsAscend = true;
            int64_t lastId = std::numeric_limits<int64_t>::min();
            const auto take = [&](uint32_t i) {
                const int64_t id = rows[i].id;
                indices->push_back(i);
                idsAscend = idsAscend && id >= lastId;
                lastId = id;
            };
            // A search of every row looks through the rows' texts where it can (a text that holds
            // a null is never typed, but would reach across two rows' texts there).
            const bool throughTexts = plain && q.search && !folded.isEmpty() && !folded.contains(QChar(u'\0')) &&
                                      rows.findInTexts(needle, q.nameOnly, take, cancelled);
            if (throughTexts && cancelled())
                return;
            for (uint32_t i = 0; !throughTexts && i < n; ++i) {
                if (i % kCancelStride == 0 && cancelled())
                    return;
                const CatalogueEntry& e = rows[i];
                if (!plain && !PassesFilter(q, e))
                    continue;
                if (q.search && !found(e))
                    continue;
                take(i);
            }
            if (idsAscend && q.order == Settings::SortOrder::IdDescending)
                std::reverse(indices->begin(), indices->end());  // what the sort makes of them
            else if (!idsAscend || q.order != Settings::SortOrder::IdAscending)
                SortCatalogueIndices(rows, *indices, q.serialColumn, q.order);
        }
        // One more: a list shows its count row after the rows, without moving them.
        result.refs.reserve(result.refs.size() + indices->size() + 1);
        for (uint32_t i : *indices)
            result.refs.push_back(CatalogueRef::Make(q.kind, i, q.trimTitle));
        plan.found.push_back(std::move(indices));
    }
}

CatalogueResult Catalogue::KeepSearch(CatalogueSearchPlan plan)
{
    for (size_t k = 0; k < plan.queries.size() && k < plan.found.size(); ++k) {
        const CatalogueQuery& q = plan.queries[k];
        m_recent->keep(q, FoldedNeedle(q), plan.snapshot->m_tables[int(TableOf(q.kind))], std::move(plan.found[k]));
    }
    return std::move(plan.result);
}

CatalogueResult Catalogue::Search(const std::vector<CatalogueQuery>& queries)
{
    CatalogueSearchPlan plan = PlanSearch(queries);
    RunSearch(plan);
    return KeepSearch(std::move(plan));
}
