#include "maintenance/excel_import_rows.h"

#include <QVariant>

#include "data/own_connection.h"
#include "data/pylib.h"

std::function<void()> g_importNamesRead;

namespace excelimport {

namespace {

// The rows of one part of a read of the names: few enough that each read ends within a small
// share of another workstation's busy wait, also at a million rows.
constexpr qint64 kPartRows = 10000;

}  // namespace

SheetImporter::SheetImporter(ImportSheet kind, JointCommitConnection& db, DbKind file,
                             const ExcelImportContext& context, int rows, int& added)
    : m_kind(kind), m_db(db), m_file(file), m_context(context), m_added(added), m_writing(db.writing())
{
    // "select id, name<more> from <table> where id > ?1<and> order by id limit ?2" on the
    // worksheet's file; the values of `and` from ?3 on.
    auto reading = [&](NameIds* into, const char* table, const char* more = "", const char* and_ = "",
                       const QVariantList& params = {}, bool scoped = false) {
        const QString sql = QStringLiteral("select id, name%1 from %2.%3 where id > ?1%4 order by id limit ?2")
                                .arg(QLatin1String(more), m_db.schemaName(m_file), QLatin1String(table),
                                     QLatin1String(and_));
        m_readings.append(Reading{into, sql, params, scoped});
    };
    switch (kind) {
    case ImportSheet::Knowledge:
        reading(&m_names, "knowledge");
        reading(&m_categories, "type", "", " and itemid=2");
        reading(&m_smalls, "goods", ", typeid", "", {}, true);
        break;
    case ImportSheet::Affairs:
    case ImportSheet::Express:
        reading(&m_names, "type", "", " and itemid=?3", {kind == ImportSheet::Affairs ? 3 : 4});
        break;
    case ImportSheet::Simple:
        reading(&m_names, "simple");
        reading(&m_categories, "simpletype");
        break;
    case ImportSheet::Tools:
        reading(&m_names, "tools");
        reading(&m_categories, "toolstype");
        break;
    case ImportSheet::Personal:
        reading(&m_names, "personal");
        reading(&m_categories, "personaltype");
        break;
    }
    for (Reading& r : m_readings)
        Read(r, false);
    m_names.Reserve(qMax(rows, 0));
    if (g_importNamesRead)
        g_importNamesRead();
}

void SheetImporter::Read(Reading& reading, bool all)
{
    // Before the write each part is a read of its own: another workstation's commit gets through
    // between two parts. A row added meanwhile has a larger id than any read before it (ids are
    // never reused), so a later part or the look at what was committed since finds it.
    for (;;) {
        qint64 rows = 0;
        QVariantList params{reading.last, all ? qint64(-1) : kPartRows};
        params += reading.params;
        m_db.forEachRow(reading.sql, params, [&](const QVariantList& row) {
            const qint64 id = row.value(0).toLongLong();
            reading.into->Add(row.value(1).toString(), id, reading.scoped ? row.value(2).toLongLong() : 0);
            reading.last = qMax(reading.last, id);
            ++rows;
        });
        if (all || rows < kPartRows)
            return;
    }
}

void SheetImporter::Row(const QStringList& cells)
{
    const QString name = CellOf(cells, 1);
    if (m_names.Find(name))
        return;
    // Taken: a later row of the same name is skipped (the id is the row's once it is stored).
    m_names.Add(name, 0);
    if (m_writing) {
        Store(cells, Pinyin(name));
        return;
    }
    for (const QString& cell : cells)
        m_keptChars += cell.size();
    m_kept.emplace_back(cells, Pinyin(name));
}

void SheetImporter::EndSheet()
{
    m_names.Clear();
}

void SheetImporter::Write()
{
    if (m_writing)
        return;
    m_writing = true;
    // What other workstations committed since the names were read: the rows of larger ids. The
    // names of the worksheet's own rows go to m_since (a row kept whose name is there now is not
    // stored) and, while the worksheet is still read, to the names, for the rows still to come.
    for (Reading& r : m_readings) {
        if (r.into == &m_names) {
            Reading since = r;
            since.into = &m_since;
            Read(since, true);
            r.last = since.last;
        } else {
            Read(r, true);
        }
    }
    std::vector<std::pair<QStringList, QString>> kept;
    kept.swap(m_kept);
    m_keptChars = 0;
    for (const auto& [cells, pycode] : kept)
        Store(cells, pycode);
}

QString SheetImporter::Pinyin(const QString& name) const
{
    return m_context.pinyin.getPYEx(name);
}

qint64 SheetImporter::Insert(const QString& table, const DbValues& values)
{
    return m_db.insertRow(m_file, table, values);
}

void SheetImporter::Store(const QStringList& cells, const QString& pycode)
{
    const QString name = CellOf(cells, 1);
    // Stored after another workstation's commit added the name (the worksheet still being read).
    if (m_since.Find(name))
        return;
    switch (m_kind) {
    case ImportSheet::Knowledge: Knowledge(name, cells, pycode); break;
    case ImportSheet::Affairs: Link(name, cells, 3, pycode); break;
    case ImportSheet::Express: Link(name, cells, 4, pycode); break;
    case ImportSheet::Simple: {
        const qint64 type = Category(QStringLiteral("simpletype"), CellOf(cells, 2));
        Insert(QStringLiteral("simple"), {{"name", name}, {"pycode", pycode}, {"typeid", type}});
        break;
    }
    case ImportSheet::Tools: {
        const qint64 type = Category(QStringLiteral("toolstype"), CellOf(cells, 4));
        Insert(QStringLiteral("tools"), {{"name", name},
                                         {"path", CellOf(cells, 2)},
                                         {"tooldesc", CellOf(cells, 3)},
                                         {"pycode", pycode},
                                         {"type", 0},
                                         {"typeid", type}});
        break;
    }
    case ImportSheet::Personal: {
        const qint64 type =
            Category(QStringLiteral("personaltype"), CellOf(cells, 3), {{"username", m_context.userName}});
        Insert(QStringLiteral("personal"), {{"name", name},
                                            {"description", CellOf(cells, 2)},
                                            {"pycode", pycode},
                                            {"typeid", type},
                                            {"username", m_context.userName}});
        break;
    }
    }
    ++m_added;
}

std::optional<qint64> SheetImporter::Current(const QString& table, NameIds& ids, QSet<qint64>& sure,
                                             const QString& name, std::optional<qint64> scope, const QString& more)
{
    std::optional<qint64> id = ids.Find(name, scope.value_or(0));
    if (!id || sure.contains(*id))
        return id;
    // Read before the write lock: still stored under that name (and in that big category)?
    const QString schema = m_db.schemaName(m_file);
    bool same = false;
    m_db.forEachRow(QStringLiteral("select name%1 from %2.%3 where id=?")
                        .arg(scope ? QStringLiteral(", typeid") : QString(), schema, table),
                    {*id}, [&](const QVariantList& row) {
                        same = NameKey(row.value(0).toString()) == NameKey(name) &&
                               (!scope || row.value(1).toLongLong() == *scope);
                    });
    if (!same) {
        // Deleted or renamed meanwhile: the first category of the name as stored now, if any.
        id.reset();
        QVariantList params{name};
        if (scope)
            params << *scope;
        m_db.forEachRow(QStringLiteral("select id from %1.%2 where name=?1%3%4 order by id limit 1")
                            .arg(schema, table, scope ? QStringLiteral(" and typeid=?2") : QString(), more),
                        params, [&](const QVariantList& row) { id = row.value(0).toLongLong(); });
        if (id)
            ids.Set(name, *id, scope.value_or(0));
    }
    if (id)
        sure.insert(*id);
    return id;
}

qint64 SheetImporter::Category(const QString& table, const QString& name, DbValues values)
{
    if (const std::optional<qint64> id = Current(table, m_categories, m_sureCategories, name))
        return *id;
    values.prepend({QStringLiteral("name"), name});
    const qint64 id = Insert(table, values);
    m_categories.Set(name, id);
    m_sureCategories.insert(id);
    return id;
}

qint64 SheetImporter::Knowledge(const QString& title, const QStringList& cells, const QString& pycode)
{
    const QString smallName = CellOf(cells, 3);
    const QString bigName = CellOf(cells, 4);
    std::optional<qint64> big = Current(QStringLiteral("type"), m_categories, m_sureCategories, bigName,
                                        std::nullopt, QStringLiteral(" and itemid=2"));
    std::optional<qint64> small;
    if (!big) {
        // A new big category always gets its own new small category.
        big = Insert(QStringLiteral("type"), {{"name", bigName}, {"itemid", 2}});
        m_categories.Set(bigName, *big);
        m_sureCategories.insert(*big);
    } else {
        small = Current(QStringLiteral("goods"), m_smalls, m_sureSmalls, smallName, *big);
    }
    if (!small) {
        small = Insert(QStringLiteral("goods"), {{"name", smallName}, {"typeid", *big}});
        m_smalls.Set(smallName, *small, *big);
        m_sureSmalls.insert(*small);
    }
    return Insert(QStringLiteral("knowledge"), {{"name", title},
                                                {"description", CellOf(cells, 2)},
                                                {"typeid", *big},
                                                {"goodsid", *small},
                                                {"pycode", pycode}});
}

qint64 SheetImporter::Link(const QString& name, const QStringList& cells, int itemId, const QString& pycode)
{
    // Company affairs (item 3: title, description, address) and courier links (item 4: name,
    // address); the flag tells whether there is an address.
    const bool affair = itemId == 3;
    const QString url = CellOf(cells, affair ? 3 : 2);
    DbValues values{{"name", name}};
    if (affair)
        values.append({"description", CellOf(cells, 2)});
    values.append({{"url", url}, {"flag", url.isEmpty() ? 0 : 1}, {"pycode", pycode}, {"itemid", itemId}});
    return Insert(QStringLiteral("type"), values);
}

}  // namespace excelimport
