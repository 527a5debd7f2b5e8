// The values of a row as the catalogue holds them, read from SQLite's own statements the way the
// lists read them through Qt's driver; the statements that read a table and a description.
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"

namespace cataloguedetail {

namespace {

// A column's text, decoded from UTF-8 once.
QString TextAt(sqlite3_stmt* s, int column)
{
    // The text call comes before the byte count because it is what turns the value into UTF-8, and
    // the count then measures that form. Passing the length keeps text that holds a zero byte
    // whole. A Null column yields a null pointer and so a null string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

}  // namespace

// Each stored type is read with the accessor of that same type, so SQLite converts nothing in
// place and the column's type can still be asked afterwards. ReadName and the flag of a type row,
// read twice, rely on this.
QString ShownText(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column)).toString();
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(s, column));
    }
    default: return TextAt(s, column);
    }
}

namespace {

// The column as an integer the way the lists read it (QVariant::toInt of the driver's value).
int ShownInt(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return 0;
    // Narrowing is left to QVariant, so that the result is the one the driver's value would give.
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, column))).toInt();
    // QVariant rounds to the nearest integer where sqlite3_column_int would cut off: 2.6 becomes
    // 3, not 2.
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column)).toInt();
    // Text must be a number as a whole: "12" gives 12 but "12abc" gives 0, where SQLite's own
    // conversion would give 12.
    default: return QVariant(ShownText(s, column)).toInt();
    }
}

// Keeps the stored type with the value, so the integer 5 and the text "5" stay apart, which
// ShownText does not do.
SqlValue ValueAt(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return SqlValue();
    case SQLITE_INTEGER: return SqlValue::Integer(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return SqlValue::Real(sqlite3_column_double(s, column));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        // Latin-1 maps each byte to one character, so bytes that are not valid UTF-8 survive
        // unchanged; decoding as UTF-8 would replace them.
        return SqlValue::OfText(SqlValue::Blob, QString::fromLatin1(p, sqlite3_column_bytes(s, column)));
    }
    default: return SqlValue::OfText(SqlValue::Text, TextAt(s, column));
    }
}

void ReadName(CatalogueEntry& e, CatalogueEntryTexts& texts, sqlite3_stmt* s, int column)
{
    // Null and an empty name both give empty text, so the difference is kept here.
    e.nameNull = sqlite3_column_type(s, column) == SQLITE_NULL;
    // A real has two texts: 2.0 is shown as "2", while SQLite's own text is "2.0". The folded name
    // below is made from the latter.
    texts.name = ShownText(s, column);
    // LIKE compares SQLite's own text of the value; for text (nearly every name) that is the same.
    texts.nameFolded = FoldAscii(sqlite3_column_type(s, column) == SQLITE_FLOAT ? TextAt(s, column) : texts.name);
}

void ReadPycode(CatalogueEntry& e, CatalogueEntryTexts& texts, sqlite3_stmt* s, int column)
{
    e.pycodeNull = sqlite3_column_type(s, column) == SQLITE_NULL;
    // The folded text comes straight from SQLite's conversion, whatever the stored type; the type
    // is asked first, as this call may convert the value.
    texts.pycodeFolded = e.pycodeNull ? QString() : FoldAscii(TextAt(s, column));
}

}  // namespace

// ReadEntry takes these columns by number, so a change of order here needs the same change there.
// RowsWhereSql inserts the row id before the last " from " and appends a where clause, so a
// statement must keep that lowercase word and end at the table's name.
const char* LoadSql(CatalogueTable t)
{
    switch (t) {
    case CatalogueTable::Item: return "select id,name from item";
    case CatalogueTable::SimpleType: return "select id,name from simpletype";
    case CatalogueTable::PersonalType: return "select id,name from personaltype";
    case CatalogueTable::Type: return "select id,name,pycode,itemid,flag,url,serialnum,usetime from type";
    case CatalogueTable::Goods: return "select id,name,typeid,serialnum,usetime from goods";
    case CatalogueTable::Knowledge:
        return "select id,name,pycode,typeid,goodsid,commonflag,serialnum,bigserialnum,littleserialnum,"
               "commonserialnum,usetime,typeof(pic)<>'null' from knowledge";
    case CatalogueTable::Simple: return "select id,name,pycode,typeid,serialnum,typeserialnum,usetime from simple";
    case CatalogueTable::File:
        return "select id,name,pycode,typeid,extname,serialnum,typeserialnum,usetime,typeof(file)<>'null' from file";
    case CatalogueTable::Tools:
        return "select id,name,pycode,typeid,type,path,serialnum,typeserialnum,usetime from tools";
    case CatalogueTable::Personal:
        return "select id,name,pycode,typeid,serialnum,typeserialnum,usetime,typeof(pic)<>'null' from personal";
    }
    return "";
}

// The statement must stand on a row. Only the fields this table has are set and the others keep
// what `e` held, so pass a fresh entry. Columns past the last one used are ignored, which lets
// RowsWhere add its row id.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e, CatalogueEntryTexts& texts)
{
    e.id = sqlite3_column_int64(s, 0);
    ReadName(e, texts, s, 1);
    switch (t) {
    case CatalogueTable::Item:
    case CatalogueTable::SimpleType:
    case CatalogueTable::PersonalType: break;
    case CatalogueTable::Type:
        ReadPycode(e, texts, s, 2);
        // For a type row this is the itemid, the parent one level up; in the other tables the
        // field holds the typeid.
        e.typeId = ValueAt(s, 3);
        e.flag = ValueAt(s, 4);
        texts.flagText = ShownText(s, 4).trimmed();
        texts.url = ShownText(s, 5);
        e.serial = ValueAt(s, 6);
        e.useTime = ValueAt(s, 7);
        break;
    case CatalogueTable::Goods:
        e.typeId = ValueAt(s, 2);
        e.serial = ValueAt(s, 3);
        e.useTime = ValueAt(s, 4);
        break;
    case CatalogueTable::Knowledge:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.goodsId = ValueAt(s, 4);
        e.flag = ValueAt(s, 5);
        e.serial = ValueAt(s, 6);
        e.bigSerial = ValueAt(s, 7);
        e.littleSerial = ValueAt(s, 8);
        e.commonSerial = ValueAt(s, 9);
        e.useTime = ValueAt(s, 10);
        e.hasPicture = sqlite3_column_int(s, 11) != 0;
        break;
    case CatalogueTable::Simple:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.serial = ValueAt(s, 4);
        e.typeSerial = ValueAt(s, 5);
        e.useTime = ValueAt(s, 6);
        break;
    case CatalogueTable::File:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        texts.extra = ShownText(s, 4);
        e.serial = ValueAt(s, 5);
        e.typeSerial = ValueAt(s, 6);
        e.useTime = ValueAt(s, 7);
        // Here the flag tells whether the row has a stored file, not a picture.
        e.hasPicture = sqlite3_column_int(s, 8) != 0;
        break;
    case CatalogueTable::Tools:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        // Clamped before the cast so that a large value does not wrap: 40000 is held as 32767
        // instead of -25536. Null gives 0.
        e.toolType = int16_t(std::clamp(ShownInt(s, 4), -32768, 32767));
        texts.extra = ShownText(s, 5);
        e.serial = ValueAt(s, 6);
        e.typeSerial = ValueAt(s, 7);
        e.useTime = ValueAt(s, 8);
        break;
    case CatalogueTable::Personal:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.serial = ValueAt(s, 4);
        e.typeSerial = ValueAt(s, 5);
        e.useTime = ValueAt(s, 6);
        e.hasPicture = sqlite3_column_int(s, 7) != 0;
        break;
    }
}

// Reads a row on its own: its texts in a string of its own.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e)
{
    CatalogueEntryTexts texts;
    ReadEntry(t, s, e, texts);
    // The texts are only in the local `texts` until this call, so it must come after the read and
    // before the return.
    texts.applyTo(e);
}

// Catalogue::Description keeps one prepared statement for knowledge, one for personal and one for
// the remaining kinds. Affair and Express share that last one, so their statements must stay the
// same, or the kind asked first would decide what both read.
const char* DescriptionSql(QueryRowKind kind)
{
    switch (kind) {
    case QueryRowKind::Knowledge: return "select description from knowledge where id=?";
    case QueryRowKind::Affair:
    case QueryRowKind::Express: return "select description from type where id=?";
    case QueryRowKind::Personal: return "select description from personal where id=?";
    // Description returns empty text on this before it opens a file.
    default: return nullptr;
    }
}

}  // namespace cataloguedetail
