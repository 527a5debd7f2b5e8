#pragma once
// The browse benchmarks' large database: 20,000 knowledge items in 200 small categories (20 big
// ones), 5,000 quick phrases and a few hundred other entries (25,500 rows), in a temporary program
// folder; `scale` makes every table that many times as large (10: 255,000 rows);
// with pictures, every tenth knowledge item carries a 40 KB picture; with words, the titles match
// searches in the sizes a real knowledge base gives.
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "bench_goals.h"
#include "data/database.h"
#include "test_support.h"
#include "db_settings.h"

namespace {

// Rare words: 240 characters of one block, none of them in the common words, each with an
// initial drawn so that about one initial in seven is a "B" and the other nineteen letters share
// the rest.
inline std::pair<QChar, QChar> RareSyllable(QRandomGenerator& rng)
{
    static const char letters[] = "CDFGHJKLMNPQRSTWXYZ";
    const char16_t c = char16_t(0x6C00 + rng.bounded(240));
    // The letter belongs to the character: the same character always has the same initial.
    const uint h = (uint(c) * 2654435761u) >> 8;
    const char l = h % 7 == 0 ? 'B' : letters[h % 19];
    return {QChar(c), QChar(QLatin1Char(l))};
}

// A name with a knowledge base's spread of words: a broad search such as "b" finds about half of
// them, a phrase's initials ("kdaz", 快递安装) tens, a common word (保修) hundreds.
inline std::pair<QString, QString> LikeUseName(QRandomGenerator& rng, int i)
{
    QString name, code;
    const int n = 3 + int(rng.bounded(4));
    for (int k = 0; k < n; ++k) {
        const auto [c, l] = RareSyllable(rng);
        name += c;
        code += l;
    }
    // Common words and phrases at their share of the names, in the middle of the name.
    const int at = 1 + int(rng.bounded(n - 1));
    const quint32 roll = rng.bounded(10000);
    if (roll < 250) {
        name.insert(at, QStringLiteral("保修"));
        code.insert(at, QStringLiteral("BX"));
    } else if (roll < 265) {
        name.insert(at, QStringLiteral("快递安装"));
        code.insert(at, QStringLiteral("KDAZ"));
    }
    name += QString::number(i);
    code += QString::number(i);
    return {name, code};
}

// A name of a few syllables; its "pinyin" code is made of the latin letters drawn with it.
// Without `words`, the syllables come from a small set (a name then matches many searches);
// with `words`, the name is LikeUseName's.
inline std::pair<QString, QString> RandomName(QRandomGenerator& rng, int i, bool words)
{
    if (words)
        return LikeUseName(rng, i);
    static const QString syllables = QStringLiteral("保修退货发票快递尺码颜色安装售后价格优惠活动说明冰箱空调洗衣");
    static const QString codes = QStringLiteral("BXTHFPKDCMYSAZSHJGYHHDSMBXKTXY");
    QString name, code;
    const int n = 2 + int(rng.bounded(5));
    for (int k = 0; k < n; ++k) {
        const int s = int(rng.bounded(syllables.size()));
        name += syllables[s];
        code += codes[s];
    }
    name += QString::number(i);
    code += QString::number(i);
    return {name, code};
}

// Fills the program's databases (made when missing) with the large data set, every table `scale`
// times as large as the plain set.
void FillBigDatabase(bool pictures, bool words = false, int scale = 1)
{
    EnsureDatabases();
    QRandomGenerator rng(42);
    const QByteArray picture(40 * 1024, 'p');
    DbSession db = OpenSharedDb();
    db.beginTransaction();
    int item = 0;
    for (int b = 0; b < 20 * scale; ++b) {
        const qint64 big = db.insertRow("type", {{"name", QString("大类%1").arg(b)}, {"itemid", 2}});
        for (int g = 0; g < 10; ++g) {
            const qint64 goods = db.insertRow("goods", {{"name", QString("小类%1-%2").arg(b).arg(g)}, {"typeid", big}});
            for (int k = 0; k < 100; ++k, ++item) {
                auto [name, code] = RandomName(rng, item, words);
                const QVariant pic = pictures && item % 10 == 0 ? QVariant(picture) : QVariant();
                db.exec("insert into knowledge (name,description,pycode,typeid,goodsid,commonflag,serialnum,"
                        "bigserialnum,littleserialnum,pic,extname) values (?,?,?,?,?,?,?,?,?,?,?)",
                        {name, QString("回复内容 %1").arg(item).repeated(4), code, big, goods, item % 50 == 0 ? 1 : 0,
                         item, item, k, pic, pic.isNull() ? QVariant() : QVariant("png")});
            }
        }
    }
    for (int i = 0; i < 100 * scale; ++i) {
        db.insertRow("type", {{"name", QString("事务%1").arg(i)}, {"itemid", 3}, {"flag", i % 2}, {"pycode", "SW"}});
        db.insertRow("type", {{"name", QString("快递%1").arg(i)}, {"itemid", 4}, {"flag", 1}, {"pycode", "KD"}});
    }
    for (int i = 0; i < 5000 * scale; ++i) {
        auto [name, code] = RandomName(rng, i, words);
        db.exec("insert into simple (name,pycode,serialnum) values (?,?,?)", {name, code, i});
    }
    for (int i = 0; i < 100 * scale; ++i)
        db.insertRow("file", {{"name", QString("文件%1").arg(i)}, {"extname", "pdf"}, {"pycode", "WJ"}});
    db.commit();
    db.close();
    DbSession p = OpenPersonalDb();
    p.beginTransaction();
    for (int i = 0; i < 100 * scale; ++i) {
        p.insertRow("tools", {{"name", QString("工具%1").arg(i)}, {"path", "/bin/true"}, {"pycode", "GJ"}});
        p.insertRow("personal", {{"name", QString("私人%1").arg(i)}, {"pycode", "SR"}});
    }
    p.commit();
}

class BigDatabase {
public:
    explicit BigDatabase(bool pictures = false)
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        for (SettingKey key : {SettingKey::StartProductKnowledge, SettingKey::StartCommon})
            config.SetText(key, "1");
        FillBigDatabase(pictures);
    }

    // The settings the tree is read with: knowledge and common items unfolded.
    Settings config;

private:
    qvtest::TempProgramFolder m_folder;
};

// The names and initials of every row the all-kinds listing lists (knowledge, affairs and
// couriers, phrases, files, tools, private entries), for the floor of a keystroke's scan.
inline qvtest::ScanFloor ListedRowsFloor()
{
    qvtest::ScanFloor floor;
    const char* const shared[] = {"select name, pycode from knowledge", "select name, pycode from type where itemid in (3,4)",
                                  "select name, pycode from simple", "select name, pycode from file"};
    const char* const personal[] = {"select name, pycode from tools", "select name, pycode from personal"};
    for (const char* sql : shared)
        for (const QSqlRecord& r : QueryRowsShared(QString::fromLatin1(sql)))
            floor.Add(r.value(0).toString(), r.value(1).toString());
    for (const char* sql : personal)
        for (const QSqlRecord& r : QueryRows(DbKind::Personal, QString::fromLatin1(sql)))
            floor.Add(r.value(0).toString(), r.value(1).toString());
    return floor;
}

// The settings the benchmarks' lists are built with: every kind in the all-kinds list.
inline const Settings& EveryKindShown()
{
    static Settings settings;
    static const bool filled = [] {
        for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag,
                             SettingKey::QueryShowToolsFlag, SettingKey::QueryShowPersonalFlag})
            settings.SetText(k, "1");
        return true;
    }();
    (void)filled;
    return settings;
}

inline BigDatabase& Db()
{
    static BigDatabase db;
    return db;
}

}  // namespace

// A folder of the size a large team's knowledge base reaches, for the benchmarks that start the
// built program: `knowledge` items in categories of 100 (10 small categories to a big one) named
// like "发票问题0000002" (five of them common items), `phrases` quick phrases, and a dozen company affairs and courier links
// and a hundred files, tools and private entries. The program's own start-up creates the files
// and their tables (EnsureDatabases); the rows go in through one prepared statement per table in
// one transaction per file, which writes a million rows in seconds.
inline void FillLargeFolder(int knowledge, int phrases)
{
    EnsureDatabases();
    static const char* const topics[] = {"发票问题", "物流问题", "售后问题", "价格问题"};
    static const char* const codes[] = {"FPWT", "WLWT", "SHWT", "JGWT"};
    DbSession db = OpenSharedDb();
    db.exec("PRAGMA synchronous=OFF");
    db.beginTransaction();
    QSqlQuery item = db.exec("select 1");
    item.prepare("insert into knowledge (name,description,pycode,typeid,goodsid,commonflag,serialnum,bigserialnum,"
                 "littleserialnum) values (?,?,?,?,?,?,?,?,?)");
    qint64 big = 0, goods = 0;
    for (int i = 0; i < knowledge; ++i) {
        if (i % 1000 == 0)
            big = db.insertRow("type", {{"name", QString("大类%1").arg(i / 1000)}, {"itemid", 2}});
        if (i % 100 == 0)
            goods = db.insertRow("goods", {{"name", QString("小类%1").arg(i / 100)}, {"typeid", big}});
        const QString number = QString("%1").arg(i, 7, 10, QChar('0'));
        for (const QVariant& v : {QVariant(QString::fromUtf8(topics[i % 4]) + number),
                                  QVariant(QString("回复内容 %1").arg(i)), QVariant(codes[i % 4] + number),
                                  QVariant(big), QVariant(goods), QVariant(i >= 10 && i < 15 ? 1 : 0), QVariant(i),
                                  QVariant(i / 1000), QVariant(i % 100)})
            item.addBindValue(v);
        if (!item.exec())
            throw DbError(-1, item.lastError().text());
    }
    for (int i = 0; i < 6; ++i) {
        db.insertRow("type", {{"name", QString("事务%1").arg(i)}, {"itemid", 3}, {"flag", i % 2}, {"pycode", "SW"}});
        db.insertRow("type", {{"name", QString("快递%1").arg(i)}, {"itemid", 4}, {"flag", 1}, {"pycode", "KD"}});
    }
    QSqlQuery phrase = db.exec("select 1");
    phrase.prepare("insert into simple (name,pycode,serialnum) values (?,?,?)");
    for (int i = 0; i < phrases; ++i) {
        const QString number = QString("%1").arg(i, 7, 10, QChar('0'));
        phrase.addBindValue(QString("常用语") + number);
        phrase.addBindValue(QString("CYY") + number);
        phrase.addBindValue(i);
        if (!phrase.exec())
            throw DbError(-1, phrase.lastError().text());
    }
    for (int i = 0; i < 100; ++i)
        db.insertRow("file", {{"name", QString("文件%1").arg(i)}, {"extname", "pdf"}, {"pycode", "WJ"}});
    db.commit();
    db.close();
    DbSession p = OpenPersonalDb();
    p.beginTransaction();
    for (int i = 0; i < 100; ++i) {
        p.insertRow("tools", {{"name", QString("工具%1").arg(i)}, {"path", "/bin/true"}, {"pycode", "GJ"}});
        p.insertRow("personal", {{"name", QString("私人%1").arg(i)}, {"pycode", "SR"}});
    }
    p.commit();
}
