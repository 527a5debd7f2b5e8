// The catalogue answers every statement of the query list, the panel lists and the category
// buttons with the rows SQLite gives for it, in the same order: random databases (a fixed seed)
// with quotes, wildcards, backslashes, Chinese and Latin titles in mixed case, Null and empty
// names and initials, padded names, values stored as integer, real, text and Null, and ties in
// every ordering column, searched with random texts under every Sort value.
//
// QV_DIFF_ROUNDS=n runs n databases (seeds) instead of one.
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "catalogue_fixture.h"
#include "data/db_schema.h"
#include "db_settings.h"
#include "test_support.h"

namespace {

using qvtest::CatalogueLines;
using qvtest::SqlLines;

// ---- random values ----

class Gen {
public:
    Gen(quint32 seed, bool loose) : m_rng(seed), m_loose(loose) {}

    int below(int n) { return int(m_rng.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

    QString title()
    {
        static const QStringList parts{"保修", "退货", "Kdaz", "kDAZ", "It's", "100%", "a_b", "C:\\x", "\"q\"",
                                       "b",    "B",    "发票", "%_",   "x",    "Ünï",  "😀",   "快递", "Bx",
                                       "bX",   "尺码", "AZ",   "az",   "说明", "'",    "9"};
        QString s;
        const int n = 1 + below(3);
        for (int k = 0; k < n; ++k)
            s += pick(parts);
        if (chance(15))
            s = QStringLiteral("  ") + s;
        if (chance(15))
            s += QStringLiteral(" ");
        return s;
    }
    // A name or initials as stored: mostly text, sometimes "" or Null (Null only where the file
    // allows it: every column of the loose file, the names and initials of the program's own).
    QVariant text(bool initials)
    {
        if (chance(6))
            return QVariant();
        if (chance(6))
            return QString("");
        if (!initials)
            return title();
        static const QString letters = QStringLiteral("BXTHKDAZbxkdaz%_\\'9");
        QString s;
        const int n = 1 + below(6);
        for (int k = 0; k < n; ++k)
            s += letters[below(int(letters.size()))];
        return s;
    }
    // A number column (serial numbers, use counts): few values so that ties are common, some
    // stored as text or real, Null where the column allows it.
    QVariant number(bool nullable = false)
    {
        const int r = below(100);
        if (r < 8 && (m_loose || nullable))
            return QVariant();
        if (r < 14)
            return QString(pick(QStringList{"3", "abc", "10", " 2", "Z"}));
        if (r < 20)
            return pick(QList<double>{2.5, 3.0, -1.5, 0.5});
        return qlonglong(below(6) - 1);
    }
    QVariant flag()
    {
        const int r = below(100);
        if (r < 8 && m_loose)
            return QVariant();
        if (r < 16)
            return QString("1");
        if (r < 22)
            return QString(" 1 ");
        if (r < 26)
            return 1.0;
        if (r < 30)
            return qlonglong(2);
        return qlonglong(below(2));
    }
    QVariant blobOrNull() { return chance(30) ? QVariant(QByteArray("png")) : QVariant(); }
    QVariant description() { return chance(10) ? QVariant() : QVariant(QStringLiteral(" 回复 ") + title() + " "); }

    QRandomGenerator m_rng;
    bool m_loose;
};

// The tables the lists read, with every column loose (no type, Null allowed), as a file made by
// another version of the program may have them; ids stay row ids.
void CreateLooseFiles(const qvtest::TempProgramFolder& folder)
{
    const QStringList shared{
        "create table item (id integer primary key, name)",
        "create table type (id integer primary key, name, description, flag, url, itemid, pycode, serialnum, "
        "username, usetime)",
        "create table goods (id integer primary key, name, typeid, serialnum, username, usetime)",
        "create table knowledge (id integer primary key, name, description, extname, typeid, goodsid, commonflag, "
        "pycode, serialnum, bigserialnum, littleserialnum, commonserialnum, pic, username, usetime)",
        "create table simple (id integer primary key, name, pycode, typeid, serialnum, typeserialnum, username, "
        "usetime)",
        "create table file (id integer primary key, name, file, extname, filedesc, pycode, typeid, serialnum, "
        "typeserialnum, username, usetime)",
    };
    const QStringList personal{
        "create table tools (id integer primary key, name, path, tooldesc, type, pycode, typeid, serialnum, "
        "typeserialnum, username, usetime)",
        "create table personal (id integer primary key, name, pic, description, extname, pycode, typeid, "
        "serialnum, typeserialnum, username, usetime)",
    };
    for (const auto& [file, statements] : {std::pair{QStringLiteral("corvix.dll"), shared},
                                           std::pair{QStringLiteral("personal.dll"), personal}}) {
        qvtest::OtherConnection c(folder.file(file));
        ASSERT_TRUE(c.ok());
        for (const QString& sql : statements)
            ASSERT_EQ(c.run(sql), "") << sql.toStdString();
    }
}

struct Filled {
    QList<qint64> categories;  // type ids (every itemid) and a few that name no row
    QList<qint64> goods;
    QStringList titles;        // stored titles, to search for parts of them
    QString longTitle;         // longer than a search pattern may be
};

// Rows of every table through a connection of the test's own, one transaction per file.
Filled Fill(const qvtest::TempProgramFolder& folder, Gen& g)
{
    Filled f;
    auto insert = [](qvtest::OtherConnection& c, const QString& sql, const QVariantList& values) {
        const QString error = c.run(sql, values);
        EXPECT_EQ(error, "") << sql.toStdString();
        return error.isEmpty();
    };
    {
        qvtest::OtherConnection c(folder.file("corvix.dll"));
        EXPECT_TRUE(c.ok());
        c.run("begin");
        for (int i = 0; i < 60; ++i) {
            const QVariant itemId = i < 45 ? QVariant(qlonglong(2 + i % 3)) : g.pick(QVariantList{QString("3"), 3.0, 4.0});
            const QVariant name = g.text(false);
            insert(c, "insert into type (name,description,flag,url,itemid,pycode,serialnum,usetime) values (?,?,?,?,?,?,?,?)",
                   {name, g.description(), g.flag(), g.chance(50) ? QVariant(" http://u/" + QString::number(i) + " ") : QVariant(""),
                    itemId, g.text(true), g.number(), g.number()});
            f.titles << name.toString();
        }
        for (qint64 id = 1; id <= 60; ++id)
            f.categories << id;
        f.categories << 0 << 999;
        for (int i = 0; i < 30; ++i)
            insert(c, "insert into goods (name,typeid,serialnum,usetime) values (?,?,?,?)",
                   {g.title(), qlonglong(5 + g.below(60)), g.number(), g.number()});
        for (qint64 id = 1; id <= 31; ++id)
            f.goods << id;
        for (int i = 0; i < 300; ++i) {
            const QVariant name = g.text(false);
            const QVariant typeId = g.chance(5) ? QVariant() : (g.chance(5) ? QVariant(QString("7")) : QVariant(qlonglong(5 + g.below(12))));
            const QVariant goodsId = g.chance(5) ? QVariant() : QVariant(qlonglong(1 + g.below(31)));
            insert(c,
                   "insert into knowledge (name,description,typeid,goodsid,commonflag,pycode,serialnum,bigserialnum,"
                   "littleserialnum,commonserialnum,usetime,pic) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                   {name, g.description(), typeId, goodsId, g.flag(), g.text(true), g.number(), g.number(),
                    g.number(), g.number(), g.number(), g.blobOrNull()});
            f.titles << name.toString();
        }
        f.longTitle = QString(3400, QChar(0x4FDD)) + QStringLiteral("Z");  // 10,201 bytes in UTF-8
        insert(c, "insert into knowledge (name,pycode,typeid,goodsid,commonflag,serialnum,bigserialnum,littleserialnum,"
                  "commonserialnum,usetime) values (?,'',5,1,1,0,0,0,0,0)",
               {f.longTitle});
        for (int i = 0; i < 80; ++i) {
            const QVariant name = g.text(false);
            insert(c, "insert into simple (name,pycode,typeid,serialnum,typeserialnum,usetime) values (?,?,?,?,?,?)",
                   {name, g.text(true), qlonglong(g.below(6)), g.number(), g.number(), g.number()});
            f.titles << name.toString();
        }
        for (int i = 0; i < 40; ++i)
            insert(c, "insert into file (name,pycode,typeid,extname,file,serialnum,typeserialnum,usetime) values (?,?,?,?,?,?,?,?)",
                   {g.text(false), g.text(true), qlonglong(g.below(6)), g.pick(QVariantList{" doc ", "xls", QVariant()}),
                    g.blobOrNull(), g.number(), g.number(), g.number()});
        EXPECT_EQ(c.run("commit"), "");
    }
    {
        qvtest::OtherConnection c(folder.file("personal.dll"));
        EXPECT_TRUE(c.ok());
        c.run("begin");
        for (int i = 0; i < 40; ++i)
            insert(c, "insert into tools (name,pycode,typeid,type,path,serialnum,typeserialnum,usetime) values (?,?,?,?,?,?,?,?)",
                   {g.text(false), g.text(true), qlonglong(g.below(6)), g.pick(QVariantList{qlonglong(0), qlonglong(1), qlonglong(2), QString("2"), 2.6}),
                    g.pick(QVariantList{" /bin/x ", "http://t", QVariant()}), g.number(), g.number(), g.number()});
        for (int i = 0; i < 40; ++i)
            insert(c, "insert into personal (name,pycode,typeid,description,pic,serialnum,typeserialnum,usetime) values (?,?,?,?,?,?,?,?)",
                   {g.text(false), g.text(true), qlonglong(g.below(6)), g.description(), g.blobOrNull(), g.number(),
                    g.number(), g.number()});
        EXPECT_EQ(c.run("commit"), "");
    }
    return f;
}

// Search texts: fixed awkward ones, parts of stored titles, and one past the pattern limit; then
// stored titles typed a character at a time and taken back (each text searched after the one
// before it, as the lists search while the user types).
QStringList SearchTexts(Gen& g, const Filled& f)
{
    QStringList texts{"", "b", "B", "kdaz", "KDAZ", "%", "_", "\\", "'", "保修", " It's ", "100%", "😀", "ünï", "zz-none"};
    for (int k = 0; k < 4; ++k) {
        const QString t = g.pick(f.titles).trimmed();
        if (t.isEmpty())
            continue;
        const int from = g.below(int(t.size()));
        texts << t.mid(from, 1 + g.below(int(t.size()) - from));
    }
    texts << f.longTitle.toLower() << QString(3500, QChar('x'));
    for (int k = 0; k < 2; ++k) {
        const QString t = g.pick(f.titles);
        for (qsizetype n = 1; n <= t.size(); ++n)
            if (!t[n - 1].isHighSurrogate())  // typing gives whole characters
                texts << t.left(n);
        const qsizetype half = t.size() / 2 - (t.size() > 1 && t[t.size() / 2 - 1].isHighSurrogate() ? 1 : 0);
        texts << t.left(half) << t.left(half).toUpper() + QStringLiteral("q");
    }
    return texts;
}

struct Case {
    QString what;
    QList<QueryStatement> statements;
};

// Every statement set the lists run, under the current Sort.
QList<Case> Cases(const QStringList& texts, const Filled& f, Gen& g, const Settings& settings)
{
    QList<Case> cases;
    for (int button = 1; button <= 5; ++button) {
        const QString m = QString::number(button);  // the mode button's place
        const QueryMode mode = QueryMode(button);
        cases << Case{"mode " + m, ModeStatements(mode, settings)};
        for (const QString& t : texts)
            cases << Case{"mode " + m + " search [" + t.left(20) + "]", SearchStatements(mode, t, settings)};
    }
    const QList<QueryRowKind> panels{QueryRowKind::Simple, QueryRowKind::File, QueryRowKind::Tool,
                                     QueryRowKind::Personal};
    for (QueryRowKind k : panels) {
        const QString name = QString::number(int(k));
        cases << Case{"panel " + name + " all", {PanelListStatement(k, PanelFill{}, qvtest::DbOrder())}};
        for (qint64 id : {qint64(0), qint64(1), qint64(3), qint64(5), qint64(77)})
            cases << Case{"panel " + name + " category " + QString::number(id),
                          {PanelListStatement(k, PanelFill{PanelFill::Category, id, {}}, qvtest::DbOrder())}};
        for (const QString& t : texts)
            cases << Case{"panel " + name + " search [" + t.left(20) + "]",
                          {PanelListStatement(k, PanelFill{PanelFill::Search, 0, t}, qvtest::DbOrder())}};
    }
    for (int k = 0; k < 6; ++k) {
        const qint64 big = g.pick(f.categories);
        const qint64 small = g.pick(f.goods);
        cases << Case{"big category " + QString::number(big),
                      {CategoryKnowledgeStatement(false, big, qvtest::DbOrder())}};
        cases << Case{"small category " + QString::number(small),
                      {CategoryKnowledgeStatement(true, small, qvtest::DbOrder())}};
    }
    cases << Case{"big category 7", {CategoryKnowledgeStatement(false, 7, qvtest::DbOrder())}};
    return cases;
}

// The first row where the two lists part, or "" when they are equal.
QString FirstDifference(const QStringList& want, const QStringList& got)
{
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want[i] : QStringLiteral("(none)");
        const QString h = i < got.size() ? got[i] : QStringLiteral("(none)");
        if (w != h)
            return QStringLiteral("row %1 of %2/%3: SQL %4 | catalogue %5").arg(i).arg(want.size()).arg(got.size()).arg(w.left(200), h.left(200));
    }
    return {};
}

class CatalogueDifferentialTest : public qvtest::CatalogueTest {
protected:
    void Run(bool loose)
    {
        const int rounds = std::max(1, qEnvironmentVariableIntValue("QV_DIFF_ROUNDS"));
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            qvtest::TempProgramFolder folder;
            if (loose)
                CreateLooseFiles(folder);
            else
                EnsureDatabases();
            TheCatalogue().Reset();
            Gen g(20240611u + quint32(round) * 7919u + (loose ? 1u : 0u), loose);
            const Filled f = Fill(folder, g);
            const QStringList texts = SearchTexts(g, f);
            for (const char* sort : {"1", "2", "3", "4", "x"}) {
                qvtest::DbConfig().SetText(SettingKey::Sort, sort);
                for (const Case& c : Cases(texts, f, g, config)) {
                    const QString diff = FirstDifference(SqlLines(c.statements), CatalogueLines(c.statements));
                    ASSERT_EQ(diff, "") << "Sort " << sort << ", " << c.what.toStdString();
                }
            }
            EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        }
    }
};

// Another connection's commits to the shared file after the catalogue has read it: each is put
// into the held rows from the file's log of changed rows (no table read again), or, when the log
// lacks entries since the catalogue last looked or is gone, the tables are read again; either
// way every statement's rows come out as SQLite gives them, in order by id and by last use.
TEST_F(CatalogueDifferentialTest, AnotherConnectionsCommitsGiveTheStatementsRowsInOrder)
{
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    TheCatalogue().Reset();
    Gen g(20240612u, false);
    const Filled f = Fill(folder, g);
    const QStringList texts{"", "b", f.titles.value(7).left(2), f.titles.value(300).left(1)};
    const auto allEqual = [&] {
        for (const char* sort : {"1", "3"}) {
            qvtest::DbConfig().SetText(SettingKey::Sort, sort);
            for (const Case& c : Cases(texts, f, g, config)) {
                const QString diff = FirstDifference(SqlLines(c.statements), CatalogueLines(c.statements));
                ASSERT_EQ(diff, "") << "Sort " << sort << ", " << c.what.toStdString();
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(allEqual());
    QStringList dropLog;
    for (const ChangeLogObject& o : ChangeLogObjects())
        if (o.type == QLatin1String("trigger"))
            dropLog << "drop trigger " + o.name;
    dropLog << QStringLiteral("drop table ") + kChangeLogTable;
    struct Step {
        const char* what;
        QStringList sql;
        bool readAgain;
    };
    const Step steps[] = {
        {"insert", {"insert into knowledge (name,pycode,typeid,goodsid,usetime) values ('b 新','XB',5,1,99999)"}, false},
        {"update of the last use", {"update knowledge set usetime=usetime+100000 where id=17"}, false},
        {"update of a title", {"update simple set name='B改 b' where id=3", "update type set name='b类' where id=9"}, false},
        {"delete", {"delete from knowledge where id=20", "delete from type where id=50"}, false},
        {"a row's id changed", {"update knowledge set id=900000 where id=21"}, false},
        {"many rows of one statement", {"update knowledge set usetime=usetime+1, name=name||'b' where typeid=5"}, false},
        // A restore elsewhere: the rows changed without their entries, and one entry says so.
        {"an entry naming every table",
         {"update knowledge set name='复原b' where id=25", "delete from rowchanges",
          "update sqlite_sequence set seq=seq-1 where name='rowchanges'", "insert into rowchanges (tbl, rid) values ('*', null)"},
         true},
        {"entries let go of past the catalogue's last look",
         {"update knowledge set name='缺口b' where id=22", "delete from rowchanges where seq<=(select max(seq) from rowchanges)",
          "update knowledge set usetime=7 where id=23"},
         true},
        {"the log taken away", dropLog + QStringList{"update knowledge set name='无日志b' where id=24"}, true},
        {"a file without the log", {"insert into knowledge (name,usetime) values ('b 又新',5)"}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int reads = TheCatalogue().TableReads();
        {
            qvtest::OtherConnection other(folder.file("corvix.dll"));
            ASSERT_TRUE(other.ok());
            for (const QString& sql : step.sql)
                ASSERT_EQ(other.run(sql), "") << sql.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(allEqual());
        EXPECT_EQ(TheCatalogue().TableReads() > reads, step.readAgain);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(CatalogueDifferentialTest, ProgramFilesGiveTheStatementsRowsInOrder)
{
    Run(false);
}

TEST_F(CatalogueDifferentialTest, LooseFilesWithNullTextAndRealValuesGiveTheStatementsRowsInOrder)
{
    Run(true);
}

}  // namespace
