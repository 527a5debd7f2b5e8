#pragma once
// The catalogue: what the browsing lists, the quick-search bar and the knowledge tree search, show
// and sort by, held in memory, so that a keystroke is a scan over a few vectors instead of a run
// of statements. Descriptions, pictures and stored files are never held: they are read by id when
// a row is sent, viewed or hovered (Description()).
//
// Tables held (each read with one statement, by column index, text decoded from UTF-8 once):
//   shared database:  item, type (every itemid), goods, knowledge, simple, file, simpletype
//   private database: tools, personal, personaltype
//
// Always current: before every search (Snapshot()) the catalogue compares, per database file,
//   - the file it read (path and identity on disk: a restored or replaced file is a new one),
//   - `PRAGMA data_version` of its own connection (a commit by any other connection: another
//     workstation, or this program's own sessions),
//   - the database layer's write counters (DbWriteCount / DbTableWriteCount of database.h, raised
//     by each of this program's own writes),
// and reloads what changed, one table at a time, only when a search needs that table. A change
// made by this program's own commits alone (the file's change counter moved by exactly the
// commits the database layer recorded, DbOwnCommitsSince) is put into the held rows instead: the
// rows those commits name are read again by id (a large table's rows put together with them on a
// thread as soon as the commit is recorded, FollowOwnCommits). So is a change of the shared file
// by any connection (another workstation's, SQLite's own shell) while the file's log of changed
// rows (db_schema.h, kChangeLogTable) holds every entry since the catalogue last looked and at most
// 10,000 of them (kLoggedRowsAtMost: the log and the rows by id are read within a short read);
// otherwise (a file without the log, entries let go of, too many rows changed) the tables are
// read again. Its connection is held open between searches in autocommit mode: no lock and no
// transaction is held between keystrokes.
//
// Results are row references into one immutable snapshot. A result keeps its snapshot alive, so a
// reload never invalidates a list on screen; the list simply shows the rows as they were read
// until its next fill.
//
// Results equal the rows of the statements of ui/browse/query_list.h, row for row and in order
// (the WHERE of each statement, AppendOrderBy's ordering for the Sort setting, SQLite's comparison
// of the stored values, the kinds' order of the all-kinds list). A differential test holds them equal.
#include <QString>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/typed_settings.h"

// A-Z lowered, nothing else: what SQLite's LIKE and lower() ignore. Shares the text when nothing
// changes.
QString FoldAscii(const QString& text);


// The kinds of rows a list shows, in the order of the all-kinds listing's statements.
enum class QueryRowKind : uint8_t {
    Knowledge,
    Simple,
    Affair,
    Express,
    File,
    Tool,
    Personal
};

// A stored value as SQLite compares it: Null < numbers (integer and real compared by value) <
// text (compared byte by byte in UTF-8, which is the order of code points) < blob.
// Eight bytes: Null and integers of up to 63 bits are held in place; a real, a text or a blob
// (rare in the number columns that hold these values) is a small block of its own on the heap,
// owned by the value.
class SqlValue {
public:
    enum Class : uint8_t {
        Null,
        Number,
        Text,
        Blob
    };

    SqlValue() = default;
    SqlValue(const SqlValue& o) : m_bits(o.isOdd() ? reinterpret_cast<uintptr_t>(new Odd(*o.odd())) : o.m_bits) {}
    SqlValue(SqlValue&& o) noexcept : m_bits(o.m_bits) { o.m_bits = 0; }
    SqlValue& operator=(SqlValue o) noexcept
    {
        std::swap(m_bits, o.m_bits);
        return *this;
    }
    ~SqlValue()
    {
        if (isOdd())
            delete odd();
    }

    static SqlValue Integer(int64_t v);
    static SqlValue Real(double v);
    // A text, or (cls Blob) a blob's bytes as Latin-1.
    static SqlValue OfText(Class cls, const QString& text);

    Class cls() const { return m_bits == 0 ? Null : (m_bits & 1u) ? Number : odd()->cls; }
    // Number: an integer (integer()) or a real (real()).
    bool isInteger() const { return (m_bits & 1u) || (m_bits != 0 && odd()->isInteger); }
    int64_t integer() const { return (m_bits & 1u) ? int64_t(m_bits) >> 1 : (m_bits ? odd()->i : 0); }
    double real() const { return isOdd() && !odd()->isInteger ? odd()->r : double(integer()); }
    // Text, and a Blob's bytes as Latin-1 (only compared).
    const QString& text() const { return isOdd() ? odd()->text : kNoText; }

    // -1, 0, 1 as SQLite's ORDER BY (BINARY collation) compares them.
    static int Compare(const SqlValue& a, const SqlValue& b);
    // SQLite's "a = <bound integer>": false for Null and for text and blobs.
    bool equalsInteger(int64_t v) const;

private:
    struct Odd {
        Class cls = Null;
        bool isInteger = false;
        union {
            int64_t i = 0;
            double r;
        };
        QString text;
    };
    // 0: Null; bit 0 set: an integer, shifted left by one; otherwise an Odd* owned.
    uintptr_t m_bits = 0;
    bool isOdd() const { return m_bits != 0 && !(m_bits & 1u); }
    const Odd* odd() const { return reinterpret_cast<const Odd*>(m_bits); }
    static SqlValue FromOdd(Odd* o)
    {
        SqlValue v;
        v.m_bits = reinterpret_cast<uintptr_t>(o);
        return v;
    }
    static const QString kNoText;
};
static_assert(sizeof(SqlValue) == 8);

// One row of a held table. Which fields a kind fills is said beside each field; the others stay
// default. The texts of a row are held together in one string (one allocation a row); the name
// is copied out when asked for, the folded texts a search compares are read in place.
// A row takes 128 bytes: a million knowledge rows are held, so the small fields share a word.
class CatalogueEntry {
    // Where each text of m_texts ends (see Field below): first, beside the small fields.
    uint32_t m_ends[5] = {};

public:
    // tools: type, held in 16 bits (only its icon reads it, and a type beyond them has none
    // either way): a value beyond them is held as the nearest one within them.
    int16_t toolType = 0;
    bool nameNull : 1 = false;
    bool pycodeNull : 1 = false;
    bool hasPicture : 1 = false;  // knowledge, personal: pic is not Null; file: file is not Null
    int64_t id = 0;               // every kind (an INTEGER PRIMARY KEY: the row id)
    SqlValue typeId;      // knowledge, simple, goods, file, tools, personal: typeid; type: itemid
    SqlValue goodsId;     // knowledge: goodsid
    SqlValue flag;        // type: flag;   knowledge: commonflag
    SqlValue serial, typeSerial, bigSerial, littleSerial, commonSerial, useTime;

    // Every kind: the name as stored, Null as "" (shares the row's texts: nothing is copied).
    QString name() const;
    // The name with A-Z lowered (what a search compares); "" when name is Null.
    std::u16string_view nameFolded() const { return hasFoldedName() ? view(kNameFolded) : view(kName); }
    // Knowledge, simple, type, file, tools, personal: pycode, A-Z lowered.
    std::u16string_view pycodeFolded() const { return view(kPycode); }
    // Whether a search for the text of `match` (catalogue_match.h: a folded text) finds this row:
    // its folded name or, unless `nameOnly`, its folded initials contain the text; a Null column
    // contains nothing. The row's texts are looked through once, where the name and the initials
    // lie (the other texts between them are passed over): a search tests a million rows with it.
    template <class Match>
    bool found(const Match& match, bool nameOnly) const;
    // Whether the text of `length` code units found at `begin` of the row's texts (texts()) counts
    // for a search: it lies in the folded name or, unless `nameOnly`, in the folded initials, and
    // that column is not Null.
    bool foundAt(size_t begin, size_t length, bool nameOnly) const
    {
        const size_t end = begin + length, initialsEnd = m_ends[kPycode];
        return (!nameOnly && !pycodeNull && end <= initialsEnd) ||
               (!nameNull && ((begin >= initialsEnd && end <= m_ends[kNameFolded]) || begin >= m_ends[kExtra]));
    }
    // Every text of the row, one after another, as found() looks through them.
    std::u16string_view texts() const
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(m_texts.constData()), size_t(m_texts.size()));
    }
    QString flagText() const { return field(kFlagText); }  // type: flag as stored, trimmed (the flag column)
    QString url() const { return field(kUrl); }            // type: url as stored
    QString extra() const { return field(kExtra); }        // file: extname, tools: path (as stored)

    // Sets the name; its folded form is `folded` (A-Z lowered) when that differs from the name.
    void setName(const QString& name, const QString& folded);
    void setName(const QString& name) { setName(name, name); }
    void setPycodeFolded(const QString& folded) { setField(kPycode, folded); }
    void setFlagText(const QString& t) { setField(kFlagText, t); }
    void setUrl(const QString& t) { setField(kUrl, t); }
    void setExtra(const QString& t) { setField(kExtra, t); }

private:
    // The fields of m_texts, in this order; m_ends[p] is where field p ends (the last ends at the
    // end of the string). The folded name is held only when it differs from the name. The name
    // comes last, so that name() can share the string (its end is the string's end).
    enum Field { kPycode, kNameFolded, kFlagText, kUrl, kExtra, kName, kFields };
    static_assert(std::extent_v<decltype(m_ends)> == kFields - 1);
    QString m_texts;

    uint32_t begin(Field p) const { return p == 0 ? 0 : m_ends[p - 1]; }
    uint32_t end(Field p) const { return p == kFields - 1 ? uint32_t(m_texts.size()) : m_ends[p]; }
    bool hasFoldedName() const { return end(kNameFolded) > begin(kNameFolded); }
    std::u16string_view view(Field p) const
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(m_texts.constData()) + begin(p),
                                   end(p) - begin(p));
    }
    QString field(Field p) const { return QString(m_texts.constData() + begin(p), qsizetype(end(p) - begin(p))); }
    void setField(Field p, const QString& text);
    friend struct CatalogueEntryTexts;
    friend class CatalogueTableTexts;
};
static_assert(sizeof(CatalogueEntry) == 128);

template <class Match>
bool CatalogueEntry::found(const Match& match, bool nameOnly) const
{
    const bool initials = !nameOnly && !pycodeNull, name = !nameNull;
    if (!initials && !name)
        return false;
    // The initials, the folded name (held when it differs from the name), then the flag, address
    // and extra texts, and the name last. A lower-case text found in the name as stored is in its
    // folded form as well, so a place in the name counts as one in the folded name (foundAt).
    const std::u16string_view all = texts();
    const size_t from = initials ? 0 : m_ends[kPycode];
    const size_t to = name ? all.size() : m_ends[kPycode];
    for (size_t at = from; at <= to;) {
        const size_t p = match.Find(all.data() + at, to - at);
        if (p == Match::kNone)
            return false;
        if (foundAt(at + p, match.size(), nameOnly))
            return true;
        at += p + 1;  // across two texts, or in a text not searched: looked for again after it
    }
    return false;
}

// Builds a row's texts in one string at once (the catalogue's reading of a table).
struct CatalogueEntryTexts {
    QString name, nameFolded, pycodeFolded, flagText, url, extra;
    void applyTo(CatalogueEntry& e) const;

private:
    friend class CatalogueTableTexts;
    // The parts in the order the entry holds them; nullptr for a folded name equal to the name.
    void parts(const QString* (&out)[CatalogueEntry::kFields]) const;
};

// The texts of a table's rows in a few strings that the rows share, each row's texts followed by a
// null (so that a name shared from its row ends as every string does): one allocation for
// thousands of rows instead of one a row, which for tens of thousands of short rows is a good part
// of their memory. The strings are blocks of a fixed size, each made once at its size: a table of
// a million rows never grows one string of all its texts (which would be copied as it grows and
// once more to give back the room left over).
// add() the rows' texts in the order of the rows, then share() them out to those rows.
class CatalogueTableTexts {
public:
    // Characters in a block; a row whose texts are longer has a block of its own.
    static constexpr qsizetype kBlockChars = 32 * 1024;

    void reserve(size_t rows) { m_places.reserve(rows); }
    // The texts of the next row, which is `e`.
    void add(const CatalogueEntryTexts& texts, CatalogueEntry& e);
    // Gives rows[i] the texts of the i-th add(); rows.size() must be the number of add() calls.
    void share(std::vector<CatalogueEntry>& rows);

private:
    struct Place {
        uint32_t block;
        uint32_t start;  // in the block
        uint32_t size;   // without the null
    };
    std::vector<QString> m_blocks;
    std::vector<Place> m_places;  // each row's texts
};

// The rows of a held table, in the table's order (ascending id), immutable once made. The rows
// themselves live in blocks shared between tables: a table read whole is one block (the vector it
// was read into), and a table brought up to a few changed rows shares the blocks of the table
// before it, adding one small block with the changed rows. Its pointers to the rows are kept in
// chunks of kChunkRows, each either a run of one block's rows (no pointers) or a table of pointers
// of its own, shared between tables: a patch that changes rows in place (a use counter) or adds
// rows past the last makes new chunks only where it changes rows, so that at a million rows a
// teammate's one-row commit writes a few kilobytes, not the 8 MB of a pointer a row, and the table
// before and the one after share every row and chunk that did not change. A block stays while any
// table points into it; rows a table no longer points at stay held with their block until a patch
// makes the table compact (Patched). A table of one block whose rows it shows all, in order, is
// read from the block itself.
class CatalogueRows {
public:
    using Block = std::vector<CatalogueEntry>;
    using value_type = CatalogueEntry;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const CatalogueEntry&;
    using const_reference = const CatalogueEntry&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = CatalogueEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const CatalogueEntry*;
        using reference = const CatalogueEntry&;

        const_iterator() = default;
        reference operator*() const { return (*m_rows)[m_at]; }
        pointer operator->() const { return &(*m_rows)[m_at]; }
        reference operator[](difference_type n) const { return (*m_rows)[size_t(difference_type(m_at) + n)]; }
        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_at; return was; }
        const_iterator& operator+=(difference_type n) { m_at = size_t(difference_type(m_at) + n); return *this; }
        const_iterator& operator-=(difference_type n) { m_at = size_t(difference_type(m_at) - n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_at) - difference_type(b.m_at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        friend class CatalogueRows;
        const_iterator(const CatalogueRows* rows, size_t at) : m_rows(rows), m_at(at) {}
        const CatalogueRows* m_rows = nullptr;
        size_t m_at = 0;
    };
    using iterator = const_iterator;

    CatalogueRows() = default;
    // The rows of one block, taken as they are (not copied).
    explicit CatalogueRows(Block rows);
    // Rows that point into `blocks`, in the table's order.
    CatalogueRows(std::vector<std::shared_ptr<const Block>> blocks, std::vector<const CatalogueEntry*> rows);
    static std::shared_ptr<const CatalogueRows> Make(Block rows)
    {
        return std::make_shared<const CatalogueRows>(std::move(rows));
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const CatalogueEntry& operator[](size_t i) const
    {
        if (m_direct)
            return m_direct[i];
        const Chunk& c = m_chunks[i >> kChunkShift];
        return c.run ? c.run[i & (kChunkRows - 1)] : *c.rows[i & (kChunkRows - 1)];
    }
    const CatalogueEntry& at(size_t i) const;
    const CatalogueEntry& front() const { return (*this)[0]; }
    const CatalogueEntry& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // The blocks the rows are in, and how many rows they hold together (also those no longer shown).
    const std::vector<std::shared_ptr<const Block>>& blocks() const { return m_blocks; }
    size_t rowsHeld() const { return m_held; }
    // The rows held that this table does not show (changed or deleted since their block was made).
    size_t rowsLeftOver() const { return m_held - m_size; }
    // The most blocks a patched table keeps (Patched).
    static constexpr size_t kBlocksAtMost = 32;
    // The same rows copied into one block of their own. A search of this table answers it too
    // (ChangedSince: nothing changed).
    CatalogueRows compacted() const;
    // Whether the rows left over are more than a quarter of those held (compacted() then).
    bool wantsCompactingRows() const { return rowsLeftOver() * 4 > m_held; }

    // Rows a chunk of pointers holds (the last chunk may hold fewer).
    static constexpr size_t kChunkShift = 12;
    static constexpr size_t kChunkRows = size_t(1) << kChunkShift;
    // Whether the rows [i, i + kChunkRows) of this table and of `other` are read through the same
    // chunk (no pointer of it made again); both tables read from chunks.
    bool sharesChunkWith(const CatalogueRows& other, size_t i) const;

    // `held` with rows put in place by id: `ids` ascending, each once; now[i] the row of ids[i], or
    // none where that row is gone. A row still there takes its place in the order of ids, a row
    // gone is left out. The rows of `held` are shared, not copied (the changed ones go into one new
    // block), but where the result would hold too much it is made compact: when the rows held that it
    // does not show are more than a quarter of those held (with `compactLater`: more than the rows it
    // shows, and the caller has it compacted aside, so the copy of a million rows is not waited for),
    // its rows are copied into one block of their own; when it is in more than kBlocksAtMost blocks,
    // the rows outside the largest block go into one new block, and the largest stays shared. Runs on
    // any thread.
    static std::shared_ptr<const CatalogueRows> Patched(const CatalogueRows& held, const std::vector<int64_t>& ids,
                                                        const std::vector<std::optional<CatalogueEntry>>& now,
                                                        bool compactLater = false);
    // Whether this table is `before` brought up by patches that kept every row of it in its place
    // (rows changed in place, rows added past the last), a few patches back at the most: then
    // `changed` the places of the rows changed or added since, ascending. A search of `before` then
    // answers this table but for those rows.
    bool ChangedSince(uint64_t before, std::vector<uint32_t>& changed) const;
    // Which table this is: a number no other table made in this run has.
    uint64_t serial() const { return m_serial; }

    // A search of every row of a table read from one block (found() of each row, in order): the
    // rows' texts, which a table read whole holds one after another in a few strings (each row's
    // followed by a null), are looked through run by run, and a row is read only where the text
    // is found in its texts. A million rows are then a look through their texts alone, without
    // reading the rows themselves (twice as many bytes) as a test of each row does. False when
    // the table is not read from one block, or its rows' texts are strings of their own (its rows
    // are then tested one by one); otherwise
    // `take(i)` for each row found, in order, and true, unless `stop` turned true (checked
    // between runs: a few thousand rows apart). The needle holds no null.
    template <class Match, class Take, class Stop>
    bool findInTexts(const Match& match, bool nameOnly, Take take, Stop stop) const;

private:
    // Rows whose texts lie one after another in one string, each row's followed by a null and
    // holding none; a row whose texts lie elsewhere or hold a null is a run of its own (`alone`),
    // tested as a row. Made with the table, for a table read from one block.
    struct TextRun {
        const char16_t* texts = nullptr;  // the first row's texts
        size_t chars = 0;                 // up to the end of the last row's texts
        uint32_t first = 0;               // the first row
        uint32_t rows = 0;
        bool alone = false;
    };
    std::vector<TextRun> m_textRuns;
    void findTextRuns();

    // kChunkRows rows in order (fewer in the last chunk): `run` the first of consecutive rows of a
    // block, or `rows` the pointers of `table`.
    struct Chunk {
        const CatalogueEntry* run = nullptr;
        const CatalogueEntry* const* rows = nullptr;
        std::shared_ptr<const std::vector<const CatalogueEntry*>> table;
    };
    // The chunk of rows [c * kChunkRows, ...), also of a table read from m_direct.
    Chunk chunk(size_t c) const { return m_direct ? Chunk{m_direct + (c << kChunkShift), nullptr, nullptr} : m_chunks[c]; }
    static Chunk TableChunk(std::vector<const CatalogueEntry*> rows);
    // A patch's rows as they are kept: made compact when they hold too many rows they no longer
    // show, the rows of small blocks gathered when there are too many blocks.
    static std::shared_ptr<CatalogueRows> Laid(CatalogueRows made, bool compactLater);
    CatalogueRows(std::vector<std::shared_ptr<const Block>> blocks, std::vector<Chunk> chunks, size_t size);
    // Splits `rows` (in order) into chunks appended to `chunks`; a chunk of consecutive rows is a run.
    static void AppendChunks(std::vector<Chunk>& chunks, const std::vector<const CatalogueEntry*>& rows);

    // Tables this one was patched from with every row kept in its place, each with the places of
    // the rows changed or added since (the nearest first; none hold the tables alive).
    struct Before {
        uint64_t serial = 0;
        std::vector<uint32_t> changed;
    };
    static constexpr size_t kBeforesKept = 4;
    std::vector<Before> m_befores;
    static uint64_t NextSerial();
    uint64_t m_serial = NextSerial();

    std::vector<std::shared_ptr<const Block>> m_blocks;
    std::vector<Chunk> m_chunks;  // empty when the rows are read from m_direct
    const CatalogueEntry* m_direct = nullptr;   // the one block's rows, when the table shows them all
    size_t m_size = 0;
    size_t m_held = 0;
};
static_assert(std::random_access_iterator<CatalogueRows::const_iterator>);

// The tables the catalogue holds.
enum class CatalogueTable : uint8_t {
    Item,
    Type,
    Goods,
    Knowledge,
    Simple,
    File,
    Tools,
    Personal,
    SimpleType,   // id and name: the phrases' categories
    PersonalType  // id and name: the private items' categories
};
constexpr int kCatalogueTableCount = 10;

// The table that holds a kind's rows (Affair and Express: Type, itemid 3 and 4).
CatalogueTable TableOf(QueryRowKind kind);

// A row of a result: the kind, whether its title is shown trimmed, and its index in the kind's
// table of the snapshot. Packed: bits 0..27 index, bit 28 trimmed title, bits 29..31 kind.
struct CatalogueRef {
    uint32_t bits = 0;
    static CatalogueRef Make(QueryRowKind kind, uint32_t index, bool trimTitle)
    {
        return {index | (trimTitle ? 1u << 28 : 0u) | (uint32_t(kind) << 29)};
    }
    QueryRowKind kind() const { return QueryRowKind(bits >> 29); }
    uint32_t index() const { return bits & 0x0FFFFFFFu; }
    bool trimTitle() const { return (bits >> 28) & 1u; }
    friend bool operator==(CatalogueRef a, CatalogueRef b) { return a.bits == b.bits; }
};

// What one statement of query_list.h asks, in a form the catalogue answers from memory.
struct CatalogueQuery {
    enum class Filter : uint8_t {
        None,
        Common,   // knowledge: commonflag=1
        TypeId,   // typeid=categoryId
        GoodsId,  // knowledge: goodsid=categoryId
    };
    QueryRowKind kind = QueryRowKind::Knowledge;
    Filter filter = Filter::None;
    int64_t categoryId = 0;
    bool search = false;  // name or pycode contains `text` (trimmed; A-Z compared without case)
    bool nameOnly = false;  // search: the name alone contains `text`
    QString text;
    QString serialColumn = QStringLiteral("serialnum");            // AppendOrderBy's column
    Settings::SortOrder order = Settings::SortOrder::IdAscending;  // the Sort setting when the query was made
    bool trimTitle = false;
};

// Sorts indices of rows into the order of AppendOrderBy(serialColumn) for the Sort setting: id
// ascending or descending, usetime descending, or serialColumn ascending. `indices` come in
// the order the rows were read (the table's row order, which is ascending id), and rows that
// compare equal keep that order, as SQLite's sorter keeps the order it read them in.
void SortCatalogueIndices(const CatalogueRows& rows, std::vector<uint32_t>& indices,
                          const QString& serialColumn, Settings::SortOrder order);

// An immutable view of every held table as it was read. Shared by the results made from it.
class CatalogueSnapshot {
public:
    const CatalogueRows& table(CatalogueTable t) const
    {
        return m_tables[int(t)] ? *m_tables[int(t)] : kEmpty;
    }
    const CatalogueEntry& entry(CatalogueRef ref) const { return table(TableOf(ref.kind())).at(ref.index()); }

    // The indices of `table`'s rows that pass `keep`, in the order AppendOrderBy(serialColumn)
    // gives for `order` (ties in the order the rows were read, as SQLite's sorter leaves them).
    template <class Keep>
    std::vector<uint32_t> Sorted(CatalogueTable t, const QString& serialColumn, Settings::SortOrder order,
                                 Keep keep) const;

    // A table read again is replaced whole; a snapshot shares the unchanged tables with the next,
    // and a table brought up to a few changed rows shares its unchanged rows (CatalogueRows).
    std::shared_ptr<const CatalogueRows> m_tables[kCatalogueTableCount];

private:
    static const CatalogueRows kEmpty;
};

// The rows of several queries, in order, over one snapshot.
struct CatalogueResult {
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    std::vector<CatalogueRef> refs;
};

// A search taken apart, so that the scan over the rows, which grows with them, can run on another
// thread: Catalogue::PlanSearch makes the snapshot current and finds the rows of earlier searches
// to start from, Catalogue::RunSearch tests the rows on any thread (it reads only the plan and its
// snapshot, which nothing changes), and Catalogue::KeepSearch, on the catalogue's thread again,
// remembers the rows found for the next keystroke and gives the result.
struct CatalogueSearchPlan {
    std::vector<CatalogueQuery> queries;
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    // Per query: the rows, in the answer's order, of an earlier search whose answer holds every
    // row of this one; null for every row of the table.
    std::vector<std::shared_ptr<const std::vector<uint32_t>>> from;
    // Per query with `from`: the rows changed in place or added since the table that earlier search
    // searched (CatalogueRows::ChangedSince), tested beside `from`'s; the answer is then sorted again.
    std::vector<std::vector<uint32_t>> fresh;
    // Per query, once run: the rows found, in order.
    std::vector<std::shared_ptr<const std::vector<uint32_t>>> found;
    CatalogueResult result;
    // How many rows the run tests.
    size_t RowsToTest() const;
};

class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The current snapshot with (at least) these tables current. Throws DbError when a table
    // cannot be read (the previous snapshot stays).
    std::shared_ptr<const CatalogueSnapshot> Snapshot(std::initializer_list<CatalogueTable> tables);
    std::shared_ptr<const CatalogueSnapshot> Snapshot(const std::vector<CatalogueTable>& tables);
    // Whether the current snapshot holds these tables as they are in their files now, so that a
    // Snapshot of them reads nothing: asks each file only whether it changed. False also when a
    // file cannot be asked (the Snapshot then tells why) or is locked by another connection now
    // (not waited for).
    bool Holds(std::initializer_list<CatalogueTable> tables);
    // The rows of the queries, in order, from one snapshot made current for them. Throws DbError.
    // The same as PlanSearch, RunSearch and KeepSearch one after the other.
    CatalogueResult Search(const std::vector<CatalogueQuery>& queries);
    // The search of the queries made ready to run (CatalogueSearchPlan). Throws DbError.
    CatalogueSearchPlan PlanSearch(const std::vector<CatalogueQuery>& queries);
    // Runs a plan, on any thread. With `cancel`, a run that sees it set stops early: its plan is
    // then for dropping, never for KeepSearch.
    static void RunSearch(CatalogueSearchPlan& plan, const std::atomic<bool>* cancel = nullptr);
    // The result of a plan that ran; what it found serves the next searches.
    CatalogueResult KeepSearch(CatalogueSearchPlan plan);

    // Rows of one table read now by one column's value ("column=?", each value bound), as the
    // table's full read holds them, in its order (ascending id); a row is there once. For a first
    // look at a large table before it is read whole: the snapshot and the checks that keep it
    // current are left as they are. Read in parts, each a short read of its own (a commit of
    // another connection between two parts shows in the rows of the later parts only; the whole
    // read that follows has them all). Throws DbError.
    enum class Column : uint8_t {
        CommonFlag,  // knowledge: commonflag
        GoodsId,     // knowledge: goodsid
    };
    std::vector<CatalogueEntry> RowsWhere(CatalogueTable table, Column column, const std::vector<int64_t>& values);
    // Starts the same read on a thread and a connection of its own, for a RowsWhere of the same
    // table, column and values that follows (it waits for the read and takes its rows; a read that
    // failed is made again by RowsWhere, which reports the failure). Only the last one is kept.
    void PrefetchRowsWhere(CatalogueTable table, Column column, const std::vector<int64_t>& values);

    // Starts reading the table whole on a thread and a connection of its own. The next Snapshot
    // that reads the table takes those rows (waiting for the read) when the file has not changed
    // since the read began, and reads the table itself otherwise. One a table is kept: a read of
    // the table under way that still sees the file as it is goes on, any other is stopped.
    // Throws DbError when the file cannot be opened.
    void ReadAhead(CatalogueTable table);
    // Whether a read ahead (of any table, or of this one) is still under way.
    bool ReadingAhead() const;
    bool ReadingAhead(CatalogueTable table) const;
    // Whether any thread of the catalogue still works: a read ahead, one told to stop and not yet
    // stopped, a prefetch, or a compaction.
    bool ReadsAsideRunning() const;
    // Whether a Snapshot of these tables would read none of them itself: each is held as its file
    // has it now, or was read ahead while the file stayed as it is. For each table that is neither
    // a read ahead is started, so that asking again (a moment later) comes to true without this
    // thread ever reading a table. A table of at most `readHereRows` rows (by its highest row id)
    // counts as ready: a Snapshot reads it in a few milliseconds (with -1, none does).
    // Calls a moment apart are one ask (a window's wait): a read that began after every change
    // known at one of its calls answers it, also when other connections commit while it reads
    // (each row is then as it was at some moment of the read, which is what any list shows): it
    // is not begun again, the Snapshot that follows takes it, and the next ask reads the table
    // again if it changed since the read began. A read that began before a change the ask saw is
    // not enough, and is stopped.
    // A file another connection keeps locked is not waited for (a few milliseconds at most): the
    // tables count as not ready yet. Throws DbError when a file cannot be opened, when the calls
    // of one run a moment apart have found it locked for the busy timeout, and (once) with the
    // error of a read ahead that failed.
    bool ReadyOrReadAhead(const std::vector<CatalogueTable>& tables, int64_t readHereRows = kReadHereRows);
    static constexpr int64_t kReadHereRows = 5000;
    // While a read ahead of the table is under way (or done but not yet taken), the rows it has
    // read that begin the table in `order`: for ascending ids its first part (the lowest row ids),
    // for descending ids its last part (the highest), which it reads first, when the table's id is
    // its row id (so that these are also its lowest or highest ids); in the table's order. A
    // snapshot otherwise the current one, holding them as the table; null in another order, before
    // those rows are read, when no read ahead of the file the catalogue reads is under way, or when
    // this program wrote to the table since it began. Reads nothing: for a list to show the first
    // of its rows before the whole table is there.
    std::shared_ptr<const CatalogueSnapshot> FirstRowsAhead(CatalogueTable table, Settings::SortOrder order);

    // The description of a row, read by id now ("" when the row is gone or the value is Null):
    // knowledge, affair, courier link (type) and private rows. Throws DbError.
    QString Description(QueryRowKind kind, int64_t id);
    // While one lives on this thread, Description does not wait for another connection's lock: a
    // file locked now fails at once (DbError 5). For a read that can do without the text (a
    // selection: a send reads its entry from the file itself, waiting aside).
    class NoLockWait {
    public:
        NoLockWait();
        ~NoLockWait();
        NoLockWait(const NoLockWait&) = delete;
        NoLockWait& operator=(const NoLockWait&) = delete;
    };

    // Forgets every table (the next search reads what it needs again) and closes the connections;
    // for a restore or compaction that replaces a file, and for tests.
    void Reset();
    // Brings the held tables up to this program's own commits since they were read, when those
    // alone changed the files: the rows the commits name are read by id now, and a large table's
    // rows are put together with them on a thread (ReadingAhead meanwhile), for the next Snapshot
    // to take. Does nothing when another connection committed too (the next Snapshot reads the
    // tables again), or a file is locked now. Never throws: a failure is met again by the next
    // Snapshot, which reports it. TheCatalogue() runs it from the event loop after each of the
    // program's own commits.
    void FollowOwnCommits();
    // How many times the held rows of this table were brought up to own commits on the thread
    // that asked (not aside).
    int TablePatchesHere(CatalogueTable table) const;
    // How many tables were read since the catalogue was made (for tests of currency).
    int TableReads() const;
    // How many times a Snapshot read this table itself, on the thread that asked (not aside).
    int TableReadsHere(CatalogueTable table) const;
    // How many times RowsWhere read this table's rows itself, on the thread that asked (not a
    // prefetch's rows).
    int RowReadsHere(CatalogueTable table) const;

private:
    struct State;
    struct Recent;
    std::unique_ptr<State> m;
    std::shared_ptr<Recent> m_recent;  // the last searches' rows (catalogue.cpp)
    static std::shared_ptr<Recent> NewRecentSearches();
    void ForgetRecentSearches();
};

// The program's catalogue (made on first use, in the user-interface thread).
Catalogue& TheCatalogue();

// Called on the reading thread after each part of a table read in parts (or brought up by the log of
// changed rows in parts) has ended its read transaction (the file is then free for other
// connections' commits), with the table read: for
// tests that look at the file between two parts. Empty in the program.
extern std::function<void(CatalogueTable)> g_catalogueReadPartEnded;
// Called on the thread that brings held rows up to commits aside, once the rows are made and before
// they are handed over, with the table: for tests that commit while such rows are being made.
// Empty in the program.
extern std::function<void(CatalogueTable)> g_cataloguePatchMade;

// ---- template ----
template <class Keep>
std::vector<uint32_t> CatalogueSnapshot::Sorted(CatalogueTable t, const QString& serialColumn,
                                                Settings::SortOrder order, Keep keep) const
{
    std::vector<uint32_t> out;
    const CatalogueRows& rows = table(t);
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (keep(rows[i]))
            out.push_back(i);
    SortCatalogueIndices(rows, out, serialColumn, order);
    return out;
}
