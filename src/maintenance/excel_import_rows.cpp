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
    : m_kind(kind), m_db(db), m_file(file), m_context(context), m_added(added)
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
    // The rows set aside (seq, the index of their category, their values) and, in the write, the ids
    // of their categories.
    m_db.stage(QStringLiteral("create table %1 (seq integer primary key, cat integer, v1, v2, v3, v4, v5)")
                   .arg(RowsTable()));
    m_db.stage(QStringLiteral("create table %1 (idx integer primary key, a integer, b integer)").arg(CategoriesTable()));
    for (Reading& r : m_readings)
        Read(r, false);
    m_names.Reserve(qMax(rows, 0));
    if (g_importNamesRead)
        g_importNamesRead();
}

QString SheetImporter::RowsTable() const
{
    return QStringLiteral("temp.import_rows_%1").arg(int(m_kind));
}

QString SheetImporter::CategoriesTable() const
{
    return QStringLiteral("temp.import_categories_%1").arg(int(m_kind));
}

void SheetImporter::Read(Reading& reading, bool all, QStringList* names)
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
            const QString name = row.value(1).toString();
            reading.into->Add(name, id, reading.scoped ? row.value(2).toLongLong() : 0);
            if (names)
                names->append(name);
            reading.last = qMax(reading.last, id);
            ++rows;
        });
        if (all || rows < kPartRows)
            return;
    }
}

qint64 SheetImporter::UseOf(const QStringList& cells)
{
    QString name, small;
    switch (m_kind) {
    case ImportSheet::Knowledge:
        name = CellOf(cells, 4);
        small = CellOf(cells, 3);
        break;
    case ImportSheet::Simple: name = CellOf(cells, 2); break;
    case ImportSheet::Tools: name = CellOf(cells, 4); break;
    case ImportSheet::Personal: name = CellOf(cells, 3); break;
    case ImportSheet::Affairs:
    case ImportSheet::Express: return -1;
    }
    // Names compare as the database compares them: the first spelling met is the one stored.
    const std::pair key(NameKey(name), NameKey(small));
    auto it = m_useIndex.find(key);
    if (it == m_useIndex.end()) {
        it = m_useIndex.insert(key, m_uses.size());
        m_uses.append({name, small, 0});
    }
    ++m_uses[*it].rows;
    return *it;
}

void SheetImporter::Row(const QStringList& cells)
{
    const QString name = CellOf(cells, 1);
    if (m_names.Find(name))
        return;
    // Set aside: a later row of the same name is skipped.
    const qint64 seq = ++m_keptRows;
    m_names.Add(name, -seq);
    const QString pycode = Pinyin(name);
    QVariantList values{seq};
    switch (m_kind) {
    case ImportSheet::Knowledge: values << UseOf(cells) << name << CellOf(cells, 2) << pycode; break;
    case ImportSheet::Affairs: {
        // Company affairs: title, description, address; the flag tells whether there is an address.
        const QString url = CellOf(cells, 3);
        values << QVariant() << name << CellOf(cells, 2) << url << (url.isEmpty() ? 0 : 1) << pycode;
        break;
    }
    case ImportSheet::Express: {
        // Courier links: name, address.
        const QString url = CellOf(cells, 2);
        values << QVariant() << name << url << (url.isEmpty() ? 0 : 1) << pycode;
        break;
    }
    case ImportSheet::Simple: values << UseOf(cells) << name << pycode; break;
    case ImportSheet::Tools: values << UseOf(cells) << name << CellOf(cells, 2) << CellOf(cells, 3) << pycode; break;
    case ImportSheet::Personal: values << UseOf(cells) << name << CellOf(cells, 2) << pycode; break;
    }
    static const char* const kColumns[] = {"seq", "cat", "v1", "v2", "v3", "v4", "v5"};
    QStringList columns, marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        columns << QLatin1String(kColumns[i]);
        marks << QStringLiteral("?");
    }
    m_db.stage(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(RowsTable(), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
}

void SheetImporter::Write()
{
    if (m_written || m_keptRows == 0)
        return;
    m_written = true;
    // What other workstations committed since the names were read: the rows of larger ids. A row
    // set aside whose name is among them now is left out.
    QStringList since;
    for (Reading& r : m_readings) {
        if (r.into == &m_names) {
            NameIds sinceIds;
            Reading read = r;
            read.into = &sinceIds;
            Read(read, true, &since);
            r.last = read.last;
        } else {
            Read(r, true);
        }
    }
    for (const QString& name : std::as_const(since)) {
        const std::optional<qint64> id = m_names.Find(name);
        if (!id || *id >= 0)
            continue;
        m_db.forEachRow(QStringLiteral("select cat from %1 where seq=?").arg(RowsTable()), {-*id},
                        [&](const QVariantList& row) {
                            if (!row.value(0).isNull() && row.value(0).toLongLong() >= 0)
                                --m_uses[row.value(0).toLongLong()].rows;
                        });
        m_db.stage(QStringLiteral("delete from %1 where seq=?").arg(RowsTable()), {-*id});
    }
    m_names.Clear();
    // The categories the rows name, in the order they first came: found as stored now, or added.
    const QString categories = QStringLiteral("insert into %1 (idx, a, b) values (?, ?, ?)").arg(CategoriesTable());
    for (qsizetype i = 0; i < m_uses.size(); ++i) {
        const CategoryUse& use = m_uses.at(i);
        if (use.rows <= 0)
            continue;
        switch (m_kind) {
        case ImportSheet::Knowledge: {
            const auto [big, small] = KnowledgeCategories(use.name, use.small);
            m_db.stage(categories, {i, big, small});
            break;
        }
        case ImportSheet::Simple: m_db.stage(categories, {i, Category(QStringLiteral("simpletype"), use.name), {}}); break;
        case ImportSheet::Tools: m_db.stage(categories, {i, Category(QStringLiteral("toolstype"), use.name), {}}); break;
        case ImportSheet::Personal:
            m_db.stage(categories, {i, Category(QStringLiteral("personaltype"), use.name, {{"username", m_context.userName}}), {}});
            break;
        case ImportSheet::Affairs:
        case ImportSheet::Express: break;
        }
    }
    // The rows, in the order they came, in one statement (the left table first: it is read in
    // order, each row's category found by its index).
    const QString schema = m_db.schemaName(m_file);
    const QString joined = QStringLiteral(" from %1 r cross join %2 c on c.idx = r.cat order by r.seq")
                               .arg(RowsTable(), CategoriesTable());
    const QString alone = QStringLiteral(" from %1 r order by r.seq").arg(RowsTable());
    QString sql;
    QVariantList params;
    switch (m_kind) {
    case ImportSheet::Knowledge:
        sql = QStringLiteral("insert into %1.knowledge (name, description, typeid, goodsid, pycode) "
                             "select r.v1, r.v2, c.a, c.b, r.v3") + joined;
        break;
    case ImportSheet::Affairs:
        sql = QStringLiteral("insert into %1.type (name, description, url, flag, pycode, itemid) "
                             "select r.v1, r.v2, r.v3, r.v4, r.v5, 3") + alone;
        break;
    case ImportSheet::Express:
        sql = QStringLiteral("insert into %1.type (name, url, flag, pycode, itemid) select r.v1, r.v2, r.v3, r.v4, 4") +
              alone;
        break;
    case ImportSheet::Simple:
        sql = QStringLiteral("insert into %1.simple (name, pycode, typeid) select r.v1, r.v2, c.a") + joined;
        break;
    case ImportSheet::Tools:
        sql = QStringLiteral("insert into %1.tools (name, path, tooldesc, pycode, type, typeid) "
                             "select r.v1, r.v2, r.v3, r.v4, 0, c.a") + joined;
        break;
    case ImportSheet::Personal:
        sql = QStringLiteral("insert into %1.personal (name, description, pycode, typeid, username) "
                             "select r.v1, r.v2, r.v3, c.a, ?1") + joined;
        params << m_context.userName;
        break;
    }
    m_added += m_db.write(m_file, sql.arg(schema), params);
}

QString SheetImporter::Pinyin(const QString& name) const
{
    return m_context.pinyin.getPYEx(name);
}

qint64 SheetImporter::Insert(const QString& table, const DbValues& values)
{
    return m_db.insertRow(m_file, table, values);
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

std::pair<qint64, qint64> SheetImporter::KnowledgeCategories(const QString& bigName, const QString& smallName)
{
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
    return {*big, *small};
}

}  // namespace excelimport
