// Interim: a plain reader behind the Catalogue interface so that the tree and its tests can be
// built and run before the catalogue's own loader is in this tree. It reads the tables the
// knowledge tree needs on every Snapshot() and a description by id; it holds nothing between
// calls. Remove this file (and its line in CMakeLists.txt) when the catalogue's loader lands.
#include <QSqlQuery>
#include <QVariant>

#include "catalogue/catalogue.h"
#include "data/database.h"

// Counts the tables Snapshot() has filled, for TableReads(). A table listed twice in one call
// counts twice, and one that ReadTable() has no query for counts as well.
struct Catalogue::State {
    int reads = 0;
};

namespace {

// Goes by the type the value arrives with, not by the column's declared type, so one column can
// give an integer in one row and text in the next. A null leaves the SqlValue as it is
// constructed.
SqlValue ValueOf(const QVariant& v)
{
    SqlValue s;
    if (v.isNull())
        return s;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return SqlValue::Integer(v.toLongLong());
    case QMetaType::Double:
        s.cls = SqlValue::Number;
        s.isInteger = false;
        s.r = v.toDouble();
        return s;
    case QMetaType::QByteArray:
        s.cls = SqlValue::Blob;
        // Latin-1 turns each byte into the one character of the same code (0xFF becomes U+00FF),
        // so no byte is lost or merged as decoding invalid UTF-8 would do.
        s.text = QString::fromLatin1(v.toByteArray());
        return s;
    default:
        s.cls = SqlValue::Text;
        s.text = v.toString();
        return s;
    }
}

void SetName(CatalogueEntry& e, const QVariant& v)
{
    // A null name and an empty one both give empty text below; this flag alone tells them apart.
    e.nameNull = v.isNull();
    e.name = v.toString();
    e.nameFolded = e.name.toLower();
}

// The fields are taken by position: q.value(n) is the nth column of that table's select, counted
// from 0, so a column added or moved there must be renumbered in the switch of the loop.
std::shared_ptr<std::vector<CatalogueEntry>> ReadTable(DbSession& db, CatalogueTable t)
{
    auto rows = std::make_shared<std::vector<CatalogueEntry>>();
    QString sql;
    switch (t) {
    case CatalogueTable::Item: sql = "select id,name from item order by id"; break;
    case CatalogueTable::Type:
        sql = "select id,name,itemid,flag,url,serialnum,usetime,pycode from type order by id";
        break;
    case CatalogueTable::Goods: sql = "select id,name,typeid,serialnum,usetime from goods order by id"; break;
    case CatalogueTable::Knowledge:
        // The typeof test answers 0 or 1 in place of the picture, so no image data is carried into
        // the rows. A picture of zero length still counts as one.
        sql = "select id,name,typeid,goodsid,commonflag,typeof(pic)<>'null',serialnum,bigserialnum,"
              "littleserialnum,commonserialnum,usetime,pycode from knowledge order by id";
        break;
    // An empty list, not a null pointer.
    default: return rows;
    }
    for (QSqlQuery q = db.exec(sql); q.next();) {
        CatalogueEntry e;
        e.id = q.value(0).toLongLong();
        SetName(e, q.value(1));
        switch (t) {
        case CatalogueTable::Type:
            e.typeId = ValueOf(q.value(2));
            e.flag = ValueOf(q.value(3));
            // The flag is kept twice: above with its storage class, here as trimmed text, so " 1 "
            // gives "1".
            e.flagText = q.value(3).toString().trimmed();
            e.url = q.value(4).toString();
            e.serial = ValueOf(q.value(5));
            e.useTime = ValueOf(q.value(6));
            e.pycodeFolded = q.value(7).toString().toLower();
            break;
        case CatalogueTable::Goods:
            e.typeId = ValueOf(q.value(2));
            e.serial = ValueOf(q.value(3));
            e.useTime = ValueOf(q.value(4));
            break;
        case CatalogueTable::Knowledge:
            e.typeId = ValueOf(q.value(2));
            e.goodsId = ValueOf(q.value(3));
            e.flag = ValueOf(q.value(4));
            e.hasPicture = q.value(5).toInt() != 0;
            e.serial = ValueOf(q.value(6));
            e.bigSerial = ValueOf(q.value(7));
            e.littleSerial = ValueOf(q.value(8));
            e.commonSerial = ValueOf(q.value(9));
            e.useTime = ValueOf(q.value(10));
            e.pycodeFolded = q.value(11).toString().toLower();
            break;
        default: break;
        }
        rows->push_back(std::move(e));
    }
    return rows;
}

}  // namespace

Catalogue::Catalogue() : m(std::make_unique<State>()) {}
// Defined here because destroying the unique_ptr needs State complete.
Catalogue::~Catalogue() = default;

std::shared_ptr<const CatalogueSnapshot> Catalogue::Snapshot(std::initializer_list<CatalogueTable> tables)
{
    auto snap = std::make_shared<CatalogueSnapshot>();
    DbSession db = OpenSharedDb();
    for (CatalogueTable t : tables) {
        // Each table's rows go in the slot of its enum value; the slots of tables not asked for
        // stay as constructed.
        snap->m_tables[int(t)] = ReadTable(db, t);
        ++m->reads;
    }
    return snap;
}

CatalogueResult Catalogue::Search(const std::vector<CatalogueQuery>&)
{
    return {};
}

QString Catalogue::Description(QueryRowKind kind, int64_t id)
{
    const char* table = nullptr;
    DbKind db = DbKind::Shared;
    switch (kind) {
    case QueryRowKind::Knowledge: table = "knowledge"; break;
    case QueryRowKind::Affair:
    // Both kinds keep their text in the type table, so the id is looked up there.
    case QueryRowKind::Express: table = "type"; break;
    case QueryRowKind::Personal:
        table = "personal";
        db = DbKind::Personal;
        break;
    default: return {};
    }
    DbSession s(db);
    // A table name cannot be bound as a parameter, so it is put in from the fixed names above; the
    // id is bound.
    return s.scalarText(QStringLiteral("select description from %1 where id=?").arg(QLatin1String(table)), {qint64(id)});
}

// No rows are held, so there is nothing to drop; the count of reads goes on.
void Catalogue::Reset() {}

int Catalogue::TableReads() const
{
    return m->reads;
}

Catalogue& TheCatalogue()
{
    static Catalogue catalogue;
    return catalogue;
}
