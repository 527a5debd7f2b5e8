// The held values and texts of a catalogue row: integers keep every bit whether they are held in
// place or on the heap, compare as SQLite compares them across that line, and copies of values on
// the heap are values of their own; a row's texts keep each other when one of them is set, and a
// name handed out is a string of its own, also when the rows of a table share one string. A table
// brought up to changed rows shares every unchanged row with the table before it, and its blocks
// are made compact before the rows they hold for nothing, or the blocks, grow many. A search's
// test of a row's text finds the text typed wherever a plain search of the characters does.
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_match.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kEdge = int64_t(1) << 62;  // the first integer too wide to be held in place

// Every place of every needle in texts of every length around the eight characters compared at
// once, the needle at the start, across the line between two groups of eight, at the very end and
// one short of it, with its first character repeated before it, in texts of Chinese and of Latin.
TEST(CatalogueMatch, FindsTheFirstPlaceAPlainSearchFinds)
{
    const std::u16string alphabet = u"ab\u4fdd\u4fee";
    const std::u16string needles[] = {u"", u"a", u"b", u"ab", u"ba", u"aab", u"\u4fdd\u4fee", u"b\u4fdd", u"abababab",
                                      u"aaaaaaaaa", u"bbbbbbbbbbbbbbbbb"};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    size_t tried = 0, found = 0;
    for (size_t n = 0; n <= 40; ++n)
        for (int round = 0; round < 60; ++round) {
            std::u16string text(n, u'a');
            for (char16_t& c : text)
                c = alphabet[next() % (round % 3 == 0 ? 2 : alphabet.size())];
            for (const std::u16string& needle : needles) {
                const FoldedTextMatch match(needle);
                const size_t plain = std::u16string_view(text).find(needle);
                const size_t got = match.Find(text.data(), text.size());
                ASSERT_EQ(got, plain == std::u16string_view::npos ? FoldedTextMatch::kNone : plain)
                    << "text length " << n << " round " << round << " needle length " << needle.size();
                EXPECT_EQ(match.In(text), plain != std::u16string_view::npos);
                ++tried;
                found += plain != std::u16string_view::npos && !needle.empty();
            }
        }
    // The texts drawn hold most needles somewhere and miss them elsewhere.
    EXPECT_GT(found, tried / 4);
    EXPECT_LT(found, tried - tried / 4);
}

TEST(CatalogueValues, IntegersKeepTheirValueAndOrderOnBothSidesOfTheInPlaceRange)
{
    // In ascending order.
    const std::vector<int64_t> ints = {kMin, kMin + 1, -kEdge - 1, -kEdge, -kEdge + 1, -1, 0, 1,
                                       kEdge - 1, kEdge, kEdge + 1, kMax - 1, kMax};
    for (size_t a = 0; a < ints.size(); ++a) {
        const SqlValue va = SqlValue::Integer(ints[a]);
        EXPECT_EQ(va.cls(), SqlValue::Number) << ints[a];
        EXPECT_TRUE(va.isInteger()) << ints[a];
        EXPECT_EQ(va.integer(), ints[a]);
        EXPECT_TRUE(va.equalsInteger(ints[a]));
        EXPECT_FALSE(va.equalsInteger(ints[a] ^ 1));
        for (size_t b = 0; b < ints.size(); ++b) {
            const int want = a < b ? -1 : (a > b ? 1 : 0);
            EXPECT_EQ(SqlValue::Compare(va, SqlValue::Integer(ints[b])), want) << ints[a] << " vs " << ints[b];
        }
    }
    // Against the other classes: Null < numbers < text < blob; an integer against a real by value.
    EXPECT_LT(SqlValue::Compare(SqlValue(), SqlValue::Integer(kMin)), 0);
    EXPECT_LT(SqlValue::Compare(SqlValue::Integer(kMax), SqlValue::OfText(SqlValue::Text, "0")), 0);
    EXPECT_LT(SqlValue::Compare(SqlValue::OfText(SqlValue::Text, "z"), SqlValue::OfText(SqlValue::Blob, "a")), 0);
    EXPECT_EQ(SqlValue::Compare(SqlValue::Integer(3), SqlValue::Real(3.0)), 0);
    EXPECT_LT(SqlValue::Compare(SqlValue::Real(2.5), SqlValue::Integer(3)), 0);
    EXPECT_GT(SqlValue::Compare(SqlValue::Real(5e18), SqlValue::Integer(kEdge)), 0);
    EXPECT_TRUE(SqlValue::Real(3.0).equalsInteger(3));
    EXPECT_FALSE(SqlValue::OfText(SqlValue::Text, "3").equalsInteger(3));
    EXPECT_FALSE(SqlValue().equalsInteger(0));
}

TEST(CatalogueValues, CopiesOfHeapValuesAreIndependent)
{
    std::vector<SqlValue> values = {SqlValue::OfText(SqlValue::Text, "abc"), SqlValue::Real(-1.5),
                                    SqlValue::Integer(kMax), SqlValue::Integer(7), SqlValue()};
    std::vector<SqlValue> copies = values;  // copied
    SqlValue assigned;
    assigned = values[0];
    SqlValue moved = std::move(values[1]);
    values.clear();  // the originals are gone; every copy holds its own
    EXPECT_EQ(copies[0].text(), "abc");
    EXPECT_EQ(copies[0].cls(), SqlValue::Text);
    EXPECT_EQ(assigned.text(), "abc");
    EXPECT_EQ(copies[1].real(), -1.5);
    EXPECT_FALSE(copies[1].isInteger());
    EXPECT_EQ(moved.real(), -1.5);
    EXPECT_EQ(copies[2].integer(), kMax);
    EXPECT_EQ(copies[3].integer(), 7);
    EXPECT_EQ(copies[4].cls(), SqlValue::Null);
    assigned = copies[3];  // a heap value replaced by one in place
    EXPECT_EQ(assigned.integer(), 7);
    EXPECT_TRUE(assigned.text().isEmpty());
}

TEST(CatalogueValues, RowTextsKeepEachOtherWhenOneIsSet)
{
    CatalogueEntry e;
    EXPECT_EQ(e.name(), "");
    EXPECT_TRUE(e.nameFolded().empty());
    e.setName("Ab 保修", "ab 保修");
    e.setPycodeFolded("abbx");
    e.setFlagText("1");
    e.setUrl(" http://u ");
    e.setExtra("pdf");
    e.setName("Cd 快递", "cd 快递");  // a new name, the other texts stay
    EXPECT_EQ(e.name(), "Cd 快递");
    EXPECT_EQ(QStringView(e.nameFolded()).toString(), "cd 快递");
    EXPECT_EQ(QStringView(e.pycodeFolded()).toString(), "abbx");
    EXPECT_EQ(e.flagText(), "1");
    EXPECT_EQ(e.url(), " http://u ");
    EXPECT_EQ(e.extra(), "pdf");
    e.setName("保修");  // nothing to fold: the name is what a search compares
    EXPECT_EQ(QStringView(e.nameFolded()).toString(), "保修");
    EXPECT_EQ(e.url(), " http://u ");
    const CatalogueEntry copy = e;
    e.setUrl("");
    EXPECT_EQ(copy.url(), " http://u ");
    EXPECT_EQ(e.url(), "");
    EXPECT_EQ(e.extra(), "pdf");

    // A name handed out outlives its row and changes as a string of its own.
    QString kept, grown;
    {
        CatalogueEntry row;
        row.setName("Zz 名字", "zz 名字");
        row.setPycodeFolded("zzmz");
        kept = row.name();
        grown = row.name();
        EXPECT_EQ(kept.utf16()[kept.size()], u'\0');
    }
    grown.append(QStringLiteral(" 后缀")).prepend(QStringLiteral("前 "));
    EXPECT_EQ(kept, "Zz 名字");
    EXPECT_EQ(grown, "前 Zz 名字 后缀");
    kept.append(QString(300, QLatin1Char('x')));
    EXPECT_EQ(kept.size(), 5 + 300);
    EXPECT_TRUE(kept.startsWith("Zz 名字x"));
}

// A table's rows share one string of texts: each row reads only its own texts, an empty row reads
// empty ones, and a name handed out ends where the name ends, outlives the rows and changes as a
// string of its own, leaving its neighbours as they were.
TEST(CatalogueValues, RowsSharingTheirTableTextsReadOnlyTheirOwn)
{
    const CatalogueEntryTexts texts[] = {
        {"Ab 保修", "ab 保修", "abbx", "1", " http://u ", "pdf"},
        {},
        {"快递", "快递", "kd", "", "", ""},
    };
    QString kept;
    {
        std::vector<CatalogueEntry> rows(std::size(texts));
        CatalogueTableTexts table;
        table.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            table.add(texts[i], rows[i]);
        table.share(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            const CatalogueEntry& e = rows[i];
            const CatalogueEntryTexts& t = texts[i];
            EXPECT_EQ(e.name(), t.name) << i;
            EXPECT_EQ(QStringView(e.nameFolded()).toString(), t.nameFolded) << i;
            EXPECT_EQ(QStringView(e.pycodeFolded()).toString(), t.pycodeFolded) << i;
            EXPECT_EQ(e.flagText(), t.flagText) << i;
            EXPECT_EQ(e.url(), t.url) << i;
            EXPECT_EQ(e.extra(), t.extra) << i;
            const QString name = e.name();
            EXPECT_EQ(name.utf16()[name.size()], u'\0') << i;
        }
        kept = rows[0].name();
        QString grown = rows[0].name();
        grown.append(QStringLiteral("后缀"));
        EXPECT_EQ(grown, "Ab 保修后缀");
        EXPECT_EQ(rows[0].name(), "Ab 保修");
        EXPECT_EQ(QStringView(rows[2].pycodeFolded()).toString(), "kd");
        rows[0].setUrl("http://v");  // a row given texts of its own keeps its other texts
        EXPECT_EQ(rows[0].url(), "http://v");
        EXPECT_EQ(rows[0].extra(), "pdf");
        EXPECT_EQ(rows[2].name(), "快递");
    }
    EXPECT_EQ(kept, "Ab 保修");
}

// A search of every row of a table read whole looks through the rows' texts at once: it finds
// the rows a test of each row's folded name and initials finds, in order, and no other: not a text
// found in a row's flag, address or extra texts, nor one reaching across two of its texts or two
// rows, nor in a Null column; a row whose texts hold a null or lie in a string of their own is
// tested as a row. The rows span several of the table's strings of texts.
TEST(CatalogueScan, ASearchThroughTheTextsFindsWhatATestOfEachRowFinds)
{
    const QString nul(QChar(u'\0'));
    std::vector<CatalogueEntryTexts> texts;
    std::vector<std::pair<bool, bool>> nulls;  // name, pycode
    for (int i = 0; i < 6000; ++i) {
        const QString n = QString::number(i);
        CatalogueEntryTexts t;
        switch (i % 9) {
        case 0: t = {"Ab保修" + n, "ab保修" + n, "bx" + n, "", "", ""}; break;  // a folded name of its own
        case 1: t = {"快递" + n, "快递" + n, "kd" + n, "bx", " http://bx ", "bx"}; break;  // texts not searched
        case 2: t = {"保" + n, "保" + n, "b" + n, "", "", ""}; break;  // "b" then a number: across the texts
        case 3: t = {"", "", "", "", "", ""}; break;
        case 4: t = {"修" + nul + "bx" + n, "修" + nul + "bx" + n, "x" + n, "", "", ""}; break;  // a null
        default: t = {"常用" + n, "常用" + n, "cy" + n, "", "", ""}; break;
        }
        texts.push_back(t);
        nulls.emplace_back(i % 23 == 5, i % 19 == 6);
    }
    std::vector<CatalogueEntry> rows(texts.size());
    CatalogueTableTexts table;
    table.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = int64_t(i) + 1;
        rows[i].nameNull = nulls[i].first;
        rows[i].pycodeNull = nulls[i].second;
        table.add(texts[i], rows[i]);
    }
    table.share(rows);
    rows[4000].setName("Bx 名", "bx 名");  // texts of its own, amid the table's
    auto snapshot = std::make_shared<CatalogueSnapshot>();
    snapshot->m_tables[int(CatalogueTable::Knowledge)] = CatalogueRows::Make(std::move(rows));
    const CatalogueRows& held = snapshot->table(CatalogueTable::Knowledge);
    ASSERT_GT(held.size() * 12, size_t(CatalogueTableTexts::kBlockChars) * 2);  // several strings
    int searchesFinding = 0;
    for (const bool nameOnly : {false, true})
        for (const char16_t* text : {u"b", u"bx", u"x1", u"b1", u"2kd", u"保修1", u"ab保", u"12", u"名", u"http", u"5"}) {
            const std::u16string_view needle(text);
            std::vector<uint32_t> expected;
            for (uint32_t i = 0; i < held.size(); ++i) {
                const CatalogueEntry& e = held[i];
                if ((!e.nameNull && e.nameFolded().find(needle) != needle.npos) ||
                    (!nameOnly && !e.pycodeNull && e.pycodeFolded().find(needle) != needle.npos))
                    expected.push_back(i);
            }
            CatalogueQuery q;
            q.search = true;
            q.nameOnly = nameOnly;
            q.text = QString::fromUtf16(text);
            CatalogueSearchPlan plan;
            plan.queries = {q};
            plan.snapshot = snapshot;
            plan.from = {nullptr};
            Catalogue::RunSearch(plan);
            std::vector<uint32_t> got;
            for (const CatalogueRef r : plan.result.refs)
                got.push_back(r.index());
            EXPECT_EQ(got, expected) << q.text.toStdString() << (nameOnly ? ", the name only" : "");
            searchesFinding += !expected.empty();
        }
    // Most texts are found somewhere ("http" only in addresses, "2kd" only across two rows).
    EXPECT_GE(searchesFinding, 17);
}

// ---- the rows of a table -------------------------------------------------------------------

CatalogueEntry NamedRow(int64_t id, const QString& name)
{
    CatalogueEntry e;
    e.id = id;
    e.setName(name);
    return e;
}

// A table of rows with ids 1, 3, 5, ... (room for inserts between them), named by id.
std::shared_ptr<const CatalogueRows> OddIdRows(int64_t rows)
{
    std::vector<CatalogueEntry> block;
    block.reserve(size_t(rows));
    for (int64_t i = 0; i < rows; ++i)
        block.push_back(NamedRow(2 * i + 1, QString::number(2 * i + 1)));
    return CatalogueRows::Make(std::move(block));
}

// What a table holds, id and name of each row in order.
std::vector<std::pair<int64_t, QString>> Lines(const CatalogueRows& rows)
{
    std::vector<std::pair<int64_t, QString>> out;
    for (const CatalogueEntry& e : rows)
        out.emplace_back(e.id, e.name());
    return out;
}

// The change of a patch applied to the lines a table holds.
using Change = std::map<int64_t, std::optional<QString>>;  // id -> name now, none when gone
std::vector<std::pair<int64_t, QString>> Applied(std::vector<std::pair<int64_t, QString>> lines, const Change& change)
{
    std::map<int64_t, QString> byId(lines.begin(), lines.end());
    for (const auto& [id, name] : change) {
        if (name)
            byId[id] = *name;
        else
            byId.erase(id);
    }
    return {byId.begin(), byId.end()};
}

std::shared_ptr<const CatalogueRows> Patch(const CatalogueRows& held, const Change& change)
{
    std::vector<int64_t> ids;
    std::vector<std::optional<CatalogueEntry>> now;
    for (const auto& [id, name] : change) {
        ids.push_back(id);
        if (name)
            now.emplace_back(NamedRow(id, *name));
        else
            now.emplace_back();
    }
    return CatalogueRows::Patched(held, ids, now);
}

// A patch of a few rows of a large table shares every other row with the table before it (the
// same row at the same address), held or patched before; the changed rows are the new ones, in
// order, and a row gone is left out.
TEST(CatalogueRowsTest, APatchSharesEveryUnchangedRowWithTheTableBefore)
{
    const std::shared_ptr<const CatalogueRows> read = OddIdRows(200000);
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"one row changed", {{1001, "改"}}},
        {"one row inserted", {{1002, "新"}}},
        {"one row deleted", {{1003, std::nullopt}}},
        {"the first and the last changed, one inserted before them all and one after",
         {{-5, "前"}, {1, "首"}, {399999, "末"}, {400002, "后"}}},
        {"an id that is not there deleted", {{4, std::nullopt}}},
    };
    std::shared_ptr<const CatalogueRows> held = read;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const CatalogueRows> patched = Patch(*held, c.change);
        ASSERT_EQ(Lines(*patched), Applied(Lines(*held), c.change));
        EXPECT_TRUE(std::is_sorted(patched->begin(), patched->end(),
                                   [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id < b.id; }));
        size_t shared = 0;
        for (size_t i = 0, j = 0; i < held->size(); ++i) {
            const int64_t id = (*held)[i].id;
            if (c.change.count(id))
                continue;
            while ((*patched)[j].id < id)
                ++j;
            ASSERT_EQ(&(*patched)[j], &(*held)[i]) << "row " << id << " copied";
            ++shared;
        }
        EXPECT_GE(shared, held->size() - c.change.size());
        EXPECT_EQ(patched->at(patched->size() - 1).id, patched->back().id);
        EXPECT_THROW((void)patched->at(patched->size()), std::out_of_range);
        held = patched;
    }
    EXPECT_EQ(Lines(*read).size(), 200000u) << "the table read stays as it was";
}

// A patch that changes rows in place (a teammate's use counter) or adds rows past the last makes
// anew only the chunks of pointers its rows are in: at a million rows a one-row commit writes one
// chunk, not a pointer a row. Every other chunk is the same as the table before it.
TEST(CatalogueRowsTest, APatchInPlaceMakesAnewOnlyTheChunksOfItsRows)
{
    constexpr size_t kChunk = CatalogueRows::kChunkRows;
    const int64_t rows = int64_t(48 * kChunk + 1000);  // a last chunk not full
    // Read from its chunks (a table read whole is read in place from its block).
    std::shared_ptr<const CatalogueRows> held = Patch(*OddIdRows(rows), {{1, "首"}});
    const int64_t last = 2 * rows - 1;
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"one row changed", {{2 * 500 + 1, "改"}}},
        {"rows changed in two chunks", {{2 * int64_t(5 * kChunk) + 1, "甲"}, {2 * int64_t(30 * kChunk + 7) + 1, "乙"}}},
        {"the last row changed", {{last, "末"}}},
        {"a row added past the last", {{last + 2, "新"}}},
        {"a row added and one changed in the chunk before the last", {{2 * int64_t(47 * kChunk) + 1, "丙"}, {last + 4, "丁"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const CatalogueRows> patched = Patch(*held, c.change);
        ASSERT_EQ(Lines(*patched), Applied(Lines(*held), c.change));
        std::set<size_t> touched;  // the chunks a row of the change is in
        for (size_t i = 0; i < patched->size(); ++i)
            if (c.change.count((*patched)[i].id))
                touched.insert(i / kChunk);
        for (size_t i = 0; i + kChunk <= held->size(); i += kChunk)
            EXPECT_EQ(patched->sharesChunkWith(*held, i), touched.count(i / kChunk) == 0) << "chunk " << i / kChunk;
        held = patched;
    }
}

// Rows a table no longer shows stay held with their block only until they pass a quarter of the
// rows held, and small blocks, one a patch, only until they are more than kBlocksAtMost: the rows
// stay equal and in order through each compaction, which leaves the table one block (reading its
// rows in place) or the large block and one small one.
TEST(CatalogueRowsTest, CompactionKeepsTheRowsEqualAndInOrder)
{
    const int64_t rows = 4000;
    std::shared_ptr<const CatalogueRows> table = OddIdRows(rows);
    size_t mostBlocks = 0, mostLeftOver = 0, compactions = 0;
    // One row updated a patch (the blocks grow), then a thousand deleted at once (rows left over).
    for (int64_t p = 0; p < 3 * int64_t(CatalogueRows::kBlocksAtMost); ++p) {
        const Change change = {{2 * (p * 37 % rows) + 1, QStringLiteral("改%1").arg(p)}, {2 * rows + 2 * p, "新"}};
        const auto expected = Applied(Lines(*table), change);
        const size_t blocksBefore = table->blocks().size();
        table = Patch(*table, change);
        ASSERT_EQ(Lines(*table), expected) << "patch " << p;
        compactions += table->blocks().size() < blocksBefore;
        mostBlocks = std::max(mostBlocks, table->blocks().size());
    }
    EXPECT_GE(compactions, 2u);
    EXPECT_LE(mostBlocks, CatalogueRows::kBlocksAtMost + 1);
    Change deletes;
    for (int64_t id = 1; id < 2 * rows; id += 4)
        deletes[id] = std::nullopt;  // half of the rows
    const auto expected = Applied(Lines(*table), deletes);
    table = Patch(*table, deletes);
    mostLeftOver = table->rowsLeftOver();
    ASSERT_EQ(Lines(*table), expected);
    EXPECT_EQ(table->blocks().size(), 1u);
    EXPECT_EQ(mostLeftOver, 0u) << "the rows deleted let go of";
    EXPECT_EQ(&(*table)[0], table->blocks().front()->data()) << "one block, read in place";
}

}  // namespace
