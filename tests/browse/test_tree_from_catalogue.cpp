// The knowledge tree built in one pass over the catalogue equals, node for node, the tree the
// statements read, over random databases: Null and odd names, duplicate and odd serial numbers,
// category ids stored as Null, text or reals, every Sort value and every expansion setting.
#include <QRandomGenerator>

#include "ui/browse/browse_fixture.h"
#include "ui/browse/tree_by_statements.h"
#include "browse/tree_model.h"
#include "db_settings.h"
#include "orphan_rows.h"

namespace {

class TreeFromCatalogueTest : public BrowseDbTest {
protected:
    // Replaces the fixture's categories and knowledge with random ones.
    void FillRandom(QRandomGenerator& rng)
    {
        for (const char* table : {"knowledge", "goods", "type"})
            ExecuteSql(DbKind::Shared, QStringLiteral("delete from %1").arg(table));
        if (rng.bounded(3) == 0)
            Shared("item", {{"name", QStringLiteral(" 其他 ")}});  // a fifth root
        auto pick = [&](const QVariantList& values) { return values[rng.bounded(int(values.size()))]; };
        const QVariantList names{QVariant(), "", " Lead ", QStringLiteral("冰箱"), "a'b%_c", "same", "same"};
        // Values of the NOT NULL number columns as a file may hold them: duplicates, text, reals.
        const QVariantList serials{0, 1, 1, 2, 3, -1, 1.5, 2.0, "x", "10", " 2 "};
        const QVariantList itemIds{1, 2, 2, 2, 3, 4, 5, 2.0, 2.5, "x", "3"};
        const QVariantList flags{0, 1, 1, 2, 9, "x", " 1 ", 1.0};

        QVariantList typeIds{QVariant(), 0, 999999, "x", 2.5};
        const int types = 2 + rng.bounded(20);
        for (int i = 0; i < types; ++i) {
            const qint64 id = Shared("type", {{"name", pick(names)},
                                              {"itemid", pick(itemIds)},
                                              {"flag", pick(flags)},
                                              {"url", pick({QVariant(), "", " http://x/ ", "u"})},
                                              {"serialnum", pick(serials)},
                                              {"usetime", pick(serials)}});
            typeIds << id << id << double(id);
        }
        QVariantList goodsIds{QVariant(), 0, 999999, "x"};
        const int goods = rng.bounded(40);
        for (int i = 0; i < goods; ++i) {
            // Random categories name rows that are gone on purpose: written as they are.
            const qint64 id = qvtest::InsertOrphanRow(DbKind::Shared, "goods", {{"name", pick(names)},
                                               {"typeid", pick(typeIds)},
                                               {"serialnum", pick(serials)},
                                               {"usetime", pick(serials)}});
            goodsIds << id << id << QString::number(id) << double(id);
        }
        const int knowledge = rng.bounded(200);
        for (int i = 0; i < knowledge; ++i) {
            DbValues row{{"name", pick(names)},
                         {"description", pick({QVariant(), "", QStringLiteral(" 说明 "), "d"})},
                         {"goodsid", pick(goodsIds)},
                         {"commonflag", pick(flags)},
                         {"littleserialnum", pick(serials)},
                         {"commonserialnum", pick(serials)},
                         {"usetime", pick(serials)}};
            if (rng.bounded(3) == 0)
                row.append({"pic", QByteArray("png")});
            qvtest::InsertOrphanRow(DbKind::Shared, "knowledge", row);
        }
    }

    // The list up to a number of shown rows is the beginning of the whole list, ending with the
    // node that makes that many rows shown (or the whole list when it shows fewer).
    void ExpectFirstRows(const QList<TreeNodeData>& whole)
    {
        QHash<QString, bool> open;  // key: the node's children show
        QList<int> shownAfter;      // rows shown up to each node
        int shown = 0;
        for (const TreeNodeData& n : whole) {
            const bool showing = n.parentKey.isEmpty() || open.value(n.parentKey);
            open[n.key] = showing && n.expanded;
            shownAfter << (shown += showing ? 1 : 0);
        }
        const auto snapshot = TheCatalogue().Snapshot(
            {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
        for (int rows : {0, 1, 2, 5, 17, 1000}) {
            SCOPED_TRACE("rows " + std::to_string(rows));
            const QList<TreeNodeData> first = BuildKnowledgeTree(*snapshot, Config(), rows);
            // The same nodes read without the whole knowledge table.
            ExpectSameTree(BuildKnowledgeTreeStart(Config(), rows), first, false);
            if (HasFatalFailure())
                return;
            ASSERT_LE(first.size(), whole.size());
            for (qsizetype i = 0; i < first.size(); ++i)
                ASSERT_EQ(first[i].key, whole[i].key) << "node " << i;
            if (rows == 0)
                EXPECT_TRUE(first.isEmpty());
            else if (first.size() < whole.size())
                EXPECT_EQ(shownAfter[first.size() - 1], rows);
            else
                EXPECT_LE(shown, rows);
        }
    }

    static void ExpectSameTree(const QList<TreeNodeData>& built, const QList<TreeNodeData>& reference,
                               bool tagsByStatements = true)
    {
        ASSERT_EQ(built.size(), reference.size());
        for (qsizetype i = 0; i < reference.size(); ++i) {
            const TreeNodeData& a = built[i];
            const TreeNodeData& b = reference[i];
            SCOPED_TRACE(b.key.toStdString());
            ASSERT_EQ(a.key, b.key) << "node " << i;
            EXPECT_EQ(a.parentKey, b.parentKey);
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.image, b.image);
            EXPECT_EQ(a.expanded, b.expanded);
            const bool knowledgeNode = b.key.startsWith('K') || b.key.startsWith('C');
            EXPECT_EQ(a.tag, knowledgeNode && tagsByStatements ? QString() : b.tag);
        }
    }
};

TEST_F(TreeFromCatalogueTest, EqualsTheStatementsTreeOverRandomDatabases)
{
    // A fixed seed in the normal run; QV_TREE_ROUNDS asks for a longer run.
    const int rounds = qEnvironmentVariableIntValue("QV_TREE_ROUNDS") > 0 ? qEnvironmentVariableIntValue("QV_TREE_ROUNDS")
                                                                         : 12;
    QRandomGenerator rng(2207);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        FillRandom(rng);
        for (const char* sort : {"1", "2", "3", "4", "x", ""}) {
            SCOPED_TRACE(sort);
            qvtest::DbConfig().SetText(SettingKey::Sort, sort);
            for (SettingKey key : kTreeFolds)
                Config().SetText(key, rng.bounded(2) ? "1" : "0");
            const QList<TreeNodeData> whole = BuildKnowledgeTree(Config());
            ExpectSameTree(whole, BuildKnowledgeTreeByStatements(Config()));
            if (HasFatalFailure())
                return;
            ExpectFirstRows(whole);
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The first rows of a large tree come from the rows they show: the common rows and those of the
// small categories they open; the whole knowledge table only where they would open too many.
TEST_F(TreeFromCatalogueTest, FirstRowsReadOnlyTheKnowledgeTheyShow)
{
    for (int k = 0; k < 300; ++k)
        Shared("knowledge", {{"name", QStringLiteral("条目%1").arg(k)}, {"goodsid", goods2}, {"commonflag", k % 60 == 0}});
    for (int g = 0; g < 12; ++g)
        Shared("goods", {{"name", QStringLiteral("小类%1").arg(g)}, {"typeid", bigY}});
    struct Case {
        const char* what;
        const char *common, *product, *goodsType, *goods;
        int rows;
        bool wholeTable;
    } cases[] = {
        {"the common rows", "1", "1", "1", "1", 3, false},
        {"past them into open small categories", "1", "1", "1", "1", 40, false},
        {"closed roots", "0", "0", "0", "0", 5, true},
        {"small categories under closed big ones", "0", "1", "0", "1", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config().SetText(SettingKey::StartCommon, c.common);
        Config().SetText(SettingKey::StartProductKnowledge, c.product);
        Config().SetText(SettingKey::StartGoodsType, c.goodsType);
        Config().SetText(SettingKey::StartProduct, c.goods);
        TheCatalogue().Reset();
        const int before = TheCatalogue().TableReads();
        const QList<TreeNodeData> first = BuildKnowledgeTreeStart(Config(), c.rows);
        EXPECT_EQ(TheCatalogue().TableReads() - before, c.wholeTable ? 4 : 3);  // item, type, goods (knowledge)
        const auto whole = TheCatalogue().Snapshot(
            {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
        ExpectSameTree(first, BuildKnowledgeTree(*whole, Config(), c.rows), false);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TreeFromCatalogueTest, KnowledgeTagsAreReadByIdAsTheStatementsGaveThem)
{
    QRandomGenerator rng(31);
    FillRandom(rng);
    const auto built = BuildKnowledgeTree(Config());
    const auto reference = BuildKnowledgeTreeByStatements(Config());
    ASSERT_EQ(built.size(), reference.size());
    for (qsizetype i = 0; i < reference.size(); ++i) {
        SCOPED_TRACE(reference[i].key.toStdString());
        EXPECT_EQ(TreeNodeTag(built[i]), reference[i].tag);
    }
    // A tag a node holds (one patched in with its description) is taken as it is.
    EXPECT_EQ(TreeNodeTag({"K999999", "G1", "t", 7, "held"}), "held");
    EXPECT_EQ(TreeNodeTag({"K999999", "G1", "t", 7, ""}), "");  // a row that is gone
}

}  // namespace
