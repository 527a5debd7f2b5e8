// Which rows of a file changed, told by its pages: a map of what each page held when the rows were
// read, compared with one made now, names the row ids of the table pages whose bytes differ. Those
// rows alone are read again, in place of whole tables of a million rows.
#include <QByteArray>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"

namespace cataloguedetail {

namespace {

// Pages read in one read transaction: a few milliseconds of copying, so that a commit of another
// connection waits for one part at the most.
constexpr uint32_t kPagesPerPart = 2048;

// Held rows in the changed ranges beyond this many: the table is read whole.
constexpr int64_t kMostChangedRows = 100000;

uint32_t Be16(const unsigned char* p)
{
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

uint32_t Be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// SQLite's variable-length integer at p (at most 9 bytes, not past end); its length, 0 when it runs
// past end.
int Varint(const unsigned char* p, const unsigned char* end, uint64_t* v)
{
    uint64_t x = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            *v = (x << 8) | p[i];
            return 9;
        }
        x = (x << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *v = x;
            return i + 1;
        }
    }
    return 0;
}

// A hash of a page's bytes (four lanes, so that the multiplications overlap).
uint64_t HashBytes(const unsigned char* p, size_t n)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h[4] = {1, 2, 3, 4};
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            h[k] = (h[k] ^ w) * kMul;
            h[k] ^= h[k] >> 29;
        }
    }
    uint64_t tail = n;
    for (; i < n; ++i)
        tail = (tail ^ p[i]) * kMul;
    uint64_t out = tail;
    for (uint64_t x : h)
        out = (out ^ x) * kMul ^ (out >> 31);
    return out;
}

// The connection's file, read below SQLite while its read transaction keeps the file as it is.
sqlite3_file* MainFile(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

// Begins a read transaction that holds the file (a statement read in it takes the shared lock).
bool BeginRead(sqlite3* db, sqlite3_stmt* cookie)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const bool read = sqlite3_step(cookie) == SQLITE_ROW;
    sqlite3_reset(cookie);
    if (!read)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return read;
}

struct Overflow {
    uint32_t leaf;   // the table leaf whose cell begins the chain
    uint32_t first;  // the chain's first page
    int64_t rowid;
};

// A table leaf page's cells: the lowest and highest row id, and the overflow chains its rows begin.
// False when the page does not read as one.
bool ReadLeaf(const unsigned char* page, uint32_t pageSize, uint32_t usable, uint32_t headerAt, uint32_t pgno,
              PageMap::Page& out, std::vector<Overflow>& overflows)
{
    const unsigned char* end = page + pageSize;
    const uint32_t cells = Be16(page + headerAt + 3);
    if (headerAt + 8 + 2 * cells > pageSize)
        return false;
    const uint32_t maxLocal = usable - 35;
    const uint32_t minLocal = (usable - 12) * 32 / 255 - 23;
    for (uint32_t i = 0; i < cells; ++i) {
        const uint32_t at = Be16(page + headerAt + 8 + 2 * i);
        if (at >= pageSize)
            return false;
        const unsigned char* p = page + at;
        uint64_t payload = 0, rowid = 0;
        const int a = Varint(p, end, &payload);
        const int b = a ? Varint(p + a, end, &rowid) : 0;
        if (!b)
            return false;
        const int64_t id = int64_t(rowid);
        if (i == 0)
            out.low = id;
        out.high = id;
        if (payload > maxLocal) {
            const uint64_t k = minLocal + (payload - minLocal) % (usable - 4);
            const uint64_t local = k <= maxLocal ? k : minLocal;
            const unsigned char* q = p + a + b + local;
            if (q + 4 > end)
                return false;
            overflows.push_back({pgno, Be32(q), id});
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<const PageMap> ReadPageMap(sqlite3* db, const std::atomic<bool>* stop)
{
    sqlite3_file* file = MainFile(db);
    sqlite3_stmt* cookie = nullptr;
    if (!file || sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &cookie, nullptr) != SQLITE_OK) {
        sqlite3_finalize(cookie);
        return nullptr;
    }
    auto map = std::make_shared<PageMap>();
    std::vector<uint32_t> next;  // each page's first four bytes: an overflow page's next one
    std::vector<Overflow> overflows;
    std::vector<unsigned char> buffer;
    uint32_t pages = 0, freeTrunk = 0;
    bool ok = true;
    for (uint32_t from = 1; ok && (from == 1 || from <= pages); from += kPagesPerPart) {
        if ((stop && stop->load()) || !BeginRead(db, cookie)) {
            ok = false;
            break;
        }
        if (from == 1) {
            unsigned char h[100] = {};
            ok = file->pMethods->xRead(file, h, sizeof h, 0) == SQLITE_OK;
            const uint32_t size = Be16(h + 16) == 1 ? 65536 : Be16(h + 16);
            // A write-ahead log keeps commits outside the file; auto-vacuum moves pages between
            // tables: neither leaves the pages telling what changed.
            ok = ok && h[18] == 1 && h[19] == 1 && Be32(h + 52) == 0 && size >= 512 && Be32(h + 92) == Be32(h + 24);
            map->pageSize = size;
            map->usable = size - h[20];
            map->schemaCookie = Be32(h + 40);
            pages = Be32(h + 28);
            freeTrunk = Be32(h + 32);
            ok = ok && pages > 0 && map->usable >= 480;
            if (ok) {
                map->pages.resize(pages);
                next.resize(pages + 1);
                buffer.resize(size_t(map->pageSize) * kPagesPerPart);
            }
        }
        const uint32_t last = std::min<uint64_t>(pages, uint64_t(from) + kPagesPerPart - 1);
        if (ok && last >= from) {
            const size_t bytes = size_t(last - from + 1) * map->pageSize;
            ok = file->pMethods->xRead(file, buffer.data(), int(bytes), sqlite3_int64(from - 1) * map->pageSize) ==
                 SQLITE_OK;
        }
        for (uint32_t pg = from; ok && pg <= last; ++pg) {
            const unsigned char* page = buffer.data() + size_t(pg - from) * map->pageSize;
            const uint32_t headerAt = pg == 1 ? 100 : 0;  // page 1 begins with the file's header
            PageMap::Page& out = map->pages[pg - 1];
            out.hash = HashBytes(page + headerAt, map->pageSize - headerAt);
            next[pg] = Be32(page);
            if (page[headerAt] == 0x0D) {
                out.kind = PageMap::kLeaf;
                ok = ReadLeaf(page, map->pageSize, map->usable, headerAt, pg, out, overflows);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        NoteReadPartEnded(db);
    }
    // The free pages (their bytes are left as they were, a table's rows among them): in one read.
    if (ok && BeginRead(db, cookie)) {
        std::vector<unsigned char> trunk(map->pageSize);
        uint32_t walked = 0;
        for (uint32_t t = freeTrunk; ok && t != 0; t = Be32(trunk.data())) {
            ok = t <= pages && ++walked <= pages &&
                 file->pMethods->xRead(file, trunk.data(), int(map->pageSize), sqlite3_int64(t - 1) * map->pageSize) ==
                     SQLITE_OK;
            if (!ok)
                break;
            map->pages[t - 1].kind = PageMap::kFree;
            const uint32_t count = std::min<uint32_t>(Be32(trunk.data() + 4), (map->pageSize - 8) / 4);
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t leaf = Be32(trunk.data() + 8 + 4 * i);
                if (leaf >= 1 && leaf <= pages)
                    map->pages[leaf - 1].kind = PageMap::kFree;
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    } else {
        ok = false;
    }
    sqlite3_finalize(cookie);
    if (!ok)
        return nullptr;
    // Each overflow page belongs to the row whose cell begins its chain.
    for (const Overflow& o : overflows) {
        if (map->pages[o.leaf - 1].kind != PageMap::kLeaf)
            continue;  // a free page's old cells
        uint32_t pg = o.first;
        for (uint32_t steps = 0; pg != 0; pg = next[pg]) {
            if (pg > pages || ++steps > pages || map->pages[pg - 1].kind != PageMap::kOther)
                return nullptr;
            PageMap::Page& p = map->pages[pg - 1];
            p.kind = PageMap::kOverflow;
            p.low = p.high = o.rowid;
        }
    }
    for (PageMap::Page& p : map->pages)
        if (p.kind == PageMap::kFree)
            p.low = 1, p.high = 0;
    return map;
}

std::optional<std::vector<RowIdRange>> ChangedRowRanges(const PageMap& before, const PageMap& now)
{
    if (before.pageSize != now.pageSize || before.usable != now.usable || before.schemaCookie != now.schemaCookie)
        return std::nullopt;
    std::vector<RowIdRange> ranges;
    const auto rowsOf = [&ranges](const PageMap::Page& p) {
        if ((p.kind == PageMap::kLeaf || p.kind == PageMap::kOverflow) && p.low <= p.high)
            ranges.push_back({p.low, p.high});
    };
    const size_t pages = std::max(before.pages.size(), now.pages.size());
    for (size_t i = 0; i < pages; ++i) {
        const PageMap::Page* a = i < before.pages.size() ? &before.pages[i] : nullptr;
        const PageMap::Page* b = i < now.pages.size() ? &now.pages[i] : nullptr;
        if (a && b && a->hash == b->hash && a->kind == b->kind && a->low == b->low && a->high == b->high)
            continue;
        if (a)
            rowsOf(*a);
        if (b)
            rowsOf(*b);
    }
    return MergedRanges(std::move(ranges));
}

std::vector<RowIdRange> MergedRanges(std::vector<RowIdRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const RowIdRange& a, const RowIdRange& b) { return a.low < b.low; });
    std::vector<RowIdRange> merged;
    for (const RowIdRange& r : ranges) {
        if (!merged.empty() && (merged.back().high == std::numeric_limits<int64_t>::max() ||
                                r.low <= merged.back().high + 1))
            merged.back().high = std::max(merged.back().high, r.high);
        else
            merged.push_back(r);
    }
    return merged;
}

int LoadRowRanges(sqlite3* db, CatalogueTable t, const std::vector<RowIdRange>& ranges,
                  std::vector<CatalogueEntry>& rows, const std::atomic<bool>* stop)
{
    // The row id comes last, after the fields ReadEntry takes by place.
    QByteArray sql = LoadSql(t);
    sql.insert(sql.lastIndexOf(" from "), ",rowid");
    sql += " where rowid between ?1 and ?2 order by rowid limit ?3";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return rc;
    }
    const int rowidColumn = sqlite3_column_count(s) - 1;
    // Each part a read transaction of its own, of at most kRowsPerReadPart rows.
    size_t range = 0;
    int64_t from = ranges.empty() ? 0 : ranges.front().low;
    rc = SQLITE_OK;
    while (range < ranges.size()) {
        if (stop && stop->load()) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        if ((rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK)
            break;
        int room = kRowsPerReadPart;
        while (range < ranges.size() && room > 0) {
            sqlite3_bind_int64(s, 1, from);
            sqlite3_bind_int64(s, 2, ranges[range].high);
            sqlite3_bind_int(s, 3, room);
            int got = 0;
            int64_t last = from;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                rows.emplace_back();
                ReadEntry(t, s, rows.back());
                last = sqlite3_column_int64(s, rowidColumn);
                ++got;
            }
            sqlite3_reset(s);
            if (rc != SQLITE_DONE)
                break;
            rc = SQLITE_OK;
            room -= got;
            if (room == 0 && last < ranges[range].high) {
                from = last + 1;  // the part is full: the range goes on in the next
                break;
            }
            if (++range < ranges.size())
                from = ranges[range].low;
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            break;
        NoteReadPartEnded(db);
    }
    sqlite3_finalize(s);
    return rc;
}

std::shared_ptr<const std::vector<CatalogueEntry>> WithRowRanges(const std::vector<CatalogueEntry>& held,
                                                                 const std::vector<RowIdRange>& ranges,
                                                                 const std::vector<CatalogueEntry>& read)
{
    auto rows = std::make_shared<std::vector<CatalogueEntry>>();
    rows->reserve(held.size() + read.size());
    const auto byId = [](const CatalogueEntry& e, int64_t id) { return e.id < id; };
    auto from = held.begin();
    auto fresh = read.begin();
    for (const RowIdRange& r : ranges) {
        const auto begin = std::lower_bound(from, held.end(), r.low, byId);
        rows->insert(rows->end(), from, begin);
        from = begin;
        while (from != held.end() && from->id <= r.high)
            ++from;
        const auto freshEnd =
            std::find_if(fresh, read.end(), [&r](const CatalogueEntry& e) { return e.id > r.high; });
        rows->insert(rows->end(), fresh, freshEnd);
        fresh = freshEnd;
    }
    rows->insert(rows->end(), from, held.end());
    return rows;
}

bool FewChangedRows(const std::vector<CatalogueEntry>& held, const std::vector<RowIdRange>& ranges)
{
    // The rows now in the ranges are those held there, less the deleted, plus those the changed
    // pages hold besides: the held ones tell the work.
    const auto byId = [](const CatalogueEntry& e, int64_t id) { return e.id < id; };
    size_t rows = 0;
    for (const RowIdRange& r : ranges) {
        const auto begin = std::lower_bound(held.begin(), held.end(), r.low, byId);
        const auto end = r.high == std::numeric_limits<int64_t>::max()
                             ? held.end()
                             : std::lower_bound(begin, held.end(), r.high + 1, byId);
        rows += size_t(end - begin);
        if (rows > size_t(kMostChangedRows))
            return false;
    }
    return true;
}

}  // namespace cataloguedetail
