#include "maintenance/excel_import.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <optional>
#include <utility>

#include "app/messages.h"
#include "data/database.h"
#include "data/pylib.h"
#include "maintenance/excel_progress.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The worksheets of the full workbook, in order; the private workbook holds the last two.
enum class ImportSheet {
    Knowledge,
    Affairs,
    Express,
    Simple,
    Tools,
    Personal
};

ImportSheet SheetAt(ExcelWorkbookKind kind, int index)
{
    return ImportSheet(kind == ExcelWorkbookKind::Full ? index : index + int(ImportSheet::Tools));
}

// ---- check pass --------------------------------------------------------------------------------

// A column that must not be empty and not longer than `limit` characters.
struct CheckRule {
    int column;
    const char16_t* emptyMessage;
    int limit;
    const char16_t* longMessage;
};

const QList<CheckRule>& RulesOf(ImportSheet sheet)
{
    static const QList<CheckRule> knowledge{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,描述不能为空!", 1000, u"行,描述不能大于1000个字符!"},
        {3, u"行,小类名称不能为空!", 30, u"行,小类名称不能大于30个字符!"},
        {4, u"行,大类名称不能为空!", 20, u"行,大类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> affairs{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,描述不能为空!", 2000, u"行,描述不能大于2000个字符!"},
    };
    static const QList<CheckRule> express{
        {1, u"行,快递名称不能为空!", 20, u"行,快递名称不能大于20个字符!"},
        {2, u"行,网址不能为空!", 200, u"行,网址不能大于200个字符!"},
    };
    static const QList<CheckRule> simple{
        {1, u"行,内容不能为空!", 150, u"行,简洁内容不能大于150个字符!"},
        {2, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> tools{
        {1, u"行,工具名称不能为空!", 30, u"行,工具名称不能大于30个字符!"},
        {2, u"行,工具路径不能为空!", 250, u"行,工具路径不能大于250个字符!"},
        {4, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    static const QList<CheckRule> personal{
        {1, u"行,标题不能为空!", 50, u"行,标题不能大于50个字符!"},
        {2, u"行,内容不能为空!", 1000, u"行,内容不能大于1000个字符!"},
        {3, u"行,分类名称不能为空!", 20, u"行,分类名称不能大于20个字符!"},
    };
    switch (sheet) {
    case ImportSheet::Knowledge: return knowledge;
    case ImportSheet::Affairs: return affairs;
    case ImportSheet::Express: return express;
    case ImportSheet::Simple: return simple;
    case ImportSheet::Tools: return tools;
    case ImportSheet::Personal: break;
    }
    return personal;
}

// ---- import pass -------------------------------------------------------------------------------

// A name as the database compares names (COLLATE NOCASE): letters A-Z as a-z, all else as it is.
QString NameKey(const QString& name)
{
    QString key = name;
    for (QChar& ch : key)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return key;
}

// The ids of the stored rows of one table (or of one part of it) by name, within a scope (the
// big category of a small one, else 0): what "select id from <table> where name=?" finds, the
// first row when several share a name. Loaded once per worksheet inside the import's transaction
// and kept up to date with the rows the pass adds, so a worksheet of many rows does not search
// the table once per row.
class NameIds {
public:
    // `sql` selects id, name and, for a scoped table, the scope, ordered by id.
    void Load(DbSession& db, const QString& sql, const QVariantList& params = {}, bool scoped = false)
    {
        QSqlQuery rows = db.exec(sql, params);
        while (rows.next())
            Add(rows.value(1).toString(), rows.value(0).toLongLong(), scoped ? rows.value(2).toLongLong() : 0);
    }
    // The id, or std::nullopt when no row has the name.
    std::optional<qint64> Find(const QString& name, qint64 scope = 0) const
    {
        const auto it = m_ids.constFind({scope, NameKey(name)});
        if (it == m_ids.constEnd())
            return std::nullopt;
        return *it;
    }
    // The first id of a name stays: a later row of the same name is never found by it.
    void Add(const QString& name, qint64 id, qint64 scope = 0)
    {
        const std::pair<qint64, QString> key{scope, NameKey(name)};
        if (!m_ids.contains(key))
            m_ids.insert(key, id);
    }

private:
    QHash<std::pair<qint64, QString>, qint64> m_ids;
};

// Walks the rows 2 .. last of a worksheet, showing the progress after each.
template <typename RowFn>
int ImportRows(const SheetTexts& sheet, ExcelProgress& progress, RowFn&& importRow)
{
    int added = 0;
    const int last = sheet.RowCount();
    for (int row = 2; row <= last; ++row) {
        if (importRow(row))
            ++added;
        progress.ShowProgress(ProgressPercent(row, last));
    }
    return added;
}

class SheetImporter {
public:
    SheetImporter(DbSession& db, const ExcelImportContext& context, ExcelProgress& progress)
        : m_db(db), m_context(context), m_progress(progress)
    {}

    int Import(ImportSheet kind, const SheetTexts& sheet)
    {
        switch (kind) {
        case ImportSheet::Knowledge: return Knowledge(sheet);
        case ImportSheet::Affairs: return Links(sheet, 3);
        case ImportSheet::Express: return Links(sheet, 4);
        case ImportSheet::Simple: return Simple(sheet);
        case ImportSheet::Tools: return Tools(sheet);
        case ImportSheet::Personal: break;
        }
        return Personal(sheet);
    }

private:
    QString Pinyin(const QString& name) const { return m_context.pinyin.getPYEx(name); }

    // The id of the named category, added (with `values` besides its name) when there is none.
    qint64 Category(NameIds& ids, const QString& table, const QString& name, DbValues values = {})
    {
        if (const std::optional<qint64> id = ids.Find(name))
            return *id;
        values.prepend({QStringLiteral("name"), name});
        const qint64 id = m_db.insertRow(table, values);
        ids.Add(name, id);
        return id;
    }

    int Knowledge(const SheetTexts& sheet)
    {
        NameIds items, bigs, smalls;
        items.Load(m_db, QStringLiteral("select id, name from knowledge order by id"));
        bigs.Load(m_db, QStringLiteral("select id, name from type where itemid=2 order by id"));
        smalls.Load(m_db, QStringLiteral("select id, name, typeid from goods order by id"), {}, true);
        return ImportRows(sheet, m_progress, [&](int row) {
            const QString title = sheet.Cell(row, 1);
            if (items.Find(title))
                return false;
            const QString smallName = sheet.Cell(row, 3);
            const QString bigName = sheet.Cell(row, 4);
            std::optional<qint64> big = bigs.Find(bigName);
            std::optional<qint64> small;
            if (!big) {
                // A new big category always gets its own new small category.
                big = m_db.insertRow(QStringLiteral("type"), {{"name", bigName}, {"itemid", 2}});
                bigs.Add(bigName, *big);
            } else {
                small = smalls.Find(smallName, *big);
            }
            if (!small) {
                small = m_db.insertRow(QStringLiteral("goods"), {{"name", smallName}, {"typeid", *big}});
                smalls.Add(smallName, *small, *big);
            }
            const qint64 id = m_db.insertRow(QStringLiteral("knowledge"), {{"name", title},
                                                                           {"description", sheet.Cell(row, 2)},
                                                                           {"typeid", *big},
                                                                           {"goodsid", *small},
                                                                           {"pycode", Pinyin(title)}});
            items.Add(title, id);
            return true;
        });
    }

    // Company affairs (item 3: title, description, address) and courier links (item 4: name,
    // address); the flag tells whether there is an address.
    int Links(const SheetTexts& sheet, int itemId)
    {
        NameIds names;
        names.Load(m_db, QStringLiteral("select id, name from type where itemid=? order by id"), {itemId});
        return ImportRows(sheet, m_progress, [&](int row) {
            const QString name = sheet.Cell(row, 1);
            if (names.Find(name))
                return false;
            const bool affair = itemId == 3;
            const QString url = sheet.Cell(row, affair ? 3 : 2);
            DbValues values{{"name", name}};
            if (affair)
                values.append({"description", sheet.Cell(row, 2)});
            values.append(
                {{"url", url}, {"flag", url.isEmpty() ? 0 : 1}, {"pycode", Pinyin(name)}, {"itemid", itemId}});
            names.Add(name, m_db.insertRow(QStringLiteral("type"), values));
            return true;
        });
    }

    int Simple(const SheetTexts& sheet)
    {
        NameIds phrases, categories;
        phrases.Load(m_db, QStringLiteral("select id, name from simple order by id"));
        categories.Load(m_db, QStringLiteral("select id, name from simpletype order by id"));
        return ImportRows(sheet, m_progress, [&](int row) {
            const QString name = sheet.Cell(row, 1);
            if (phrases.Find(name))
                return false;
            const qint64 type = Category(categories, QStringLiteral("simpletype"), sheet.Cell(row, 2));
            phrases.Add(name, m_db.insertRow(QStringLiteral("simple"),
                                             {{"name", name}, {"pycode", Pinyin(name)}, {"typeid", type}}));
            return true;
        });
    }

    int Tools(const SheetTexts& sheet)
    {
        NameIds tools, categories;
        tools.Load(m_db, QStringLiteral("select id, name from tools order by id"));
        categories.Load(m_db, QStringLiteral("select id, name from toolstype order by id"));
        return ImportRows(sheet, m_progress, [&](int row) {
            const QString name = sheet.Cell(row, 1);
            if (tools.Find(name))
                return false;
            const qint64 type = Category(categories, QStringLiteral("toolstype"), sheet.Cell(row, 4));
            tools.Add(name, m_db.insertRow(QStringLiteral("tools"), {{"name", name},
                                                                     {"path", sheet.Cell(row, 2)},
                                                                     {"tooldesc", sheet.Cell(row, 3)},
                                                                     {"pycode", Pinyin(name)},
                                                                     {"type", 0},
                                                                     {"typeid", type}}));
            return true;
        });
    }

    int Personal(const SheetTexts& sheet)
    {
        NameIds items, categories;
        items.Load(m_db, QStringLiteral("select id, name from personal order by id"));
        categories.Load(m_db, QStringLiteral("select id, name from personaltype order by id"));
        return ImportRows(sheet, m_progress, [&](int row) {
            const QString title = sheet.Cell(row, 1);
            if (items.Find(title))
                return false;
            const qint64 type = Category(categories, QStringLiteral("personaltype"), sheet.Cell(row, 3),
                                         {{"username", m_context.userName}});
            items.Add(title, m_db.insertRow(QStringLiteral("personal"), {{"name", title},
                                                                         {"description", sheet.Cell(row, 2)},
                                                                         {"pycode", Pinyin(title)},
                                                                         {"typeid", type},
                                                                         {"username", m_context.userName}}));
            return true;
        });
    }

    DbSession& m_db;
    const ExcelImportContext& m_context;
    ExcelProgress& m_progress;
};

int& CountOf(ExcelImportCounts& counts, ImportSheet sheet)
{
    switch (sheet) {
    case ImportSheet::Knowledge: return counts.knowledge;
    case ImportSheet::Affairs: return counts.affairs;
    case ImportSheet::Express: return counts.express;
    case ImportSheet::Simple: return counts.simple;
    case ImportSheet::Tools: return counts.tools;
    case ImportSheet::Personal: break;
    }
    return counts.personal;
}

QString DatabaseName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("共享数据库") : QStringLiteral("私人数据库");
}

// After a failure: for each database the variant writes, whether its rows were stored.
QString DatabaseStateLines(ExcelWorkbookKind kind, const QList<DbKind>& committed)
{
    QStringList lines;
    QList<DbKind> databases;
    for (const ExcelSheetLayout& sheet : ExcelWorkbookLayout(kind))
        if (!databases.contains(sheet.database))
            databases << sheet.database;
    for (DbKind db : databases)
        lines << (committed.contains(db) ? DatabaseName(db) + QStringLiteral("已导入。")
                                         : DatabaseName(db) + QStringLiteral("未导入任何内容。"));
    return lines.join(kLineEnd);
}

// Hides the bar on every way out.
struct ProgressRest {
    ExcelProgress& progress;
    ~ProgressRest() { progress.HideProgress(); }
};

}  // namespace

QString ValidateImportTexts(ExcelWorkbookKind kind, const WorkbookTexts& book)
{
    QString faults;
    const QList<ExcelSheetLayout>& layout = ExcelWorkbookLayout(kind);
    for (int i = 0; i < layout.size() && i < book.sheets.size(); ++i) {
        const SheetTexts& sheet = book.sheets[i];
        const QString label = layout[i].name + QStringLiteral("第");
        const QList<CheckRule>& rules = RulesOf(SheetAt(kind, i));
        for (int row = 2; row <= sheet.RowCount(); ++row) {
            for (const CheckRule& rule : rules) {
                const QString text = sheet.Cell(row, rule.column);
                const char16_t* message = nullptr;
                if (text.isEmpty())
                    message = rule.emptyMessage;
                else if (text.size() > rule.limit)
                    message = rule.longMessage;
                if (message)
                    faults += label + QString::number(row) + QString::fromUtf16(message) + kLineEnd;
            }
        }
    }
    return faults;
}

QString ImportFaultReport(const QString& faults)
{
    QStringList lines = faults.split(kLineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() <= kImportReportLines)
        return lines.join(kLineEnd);
    return lines.mid(0, kImportReportLines).join(kLineEnd) + kLineEnd +
           QStringLiteral("……共%1处错误，以上是前%2处。").arg(lines.size()).arg(kImportReportLines);
}

ExcelImportResult ImportWorkbookTexts(ExcelWorkbookKind kind, const WorkbookTexts& book,
                                      const ExcelImportContext& context, ExcelProgress& progress)
{
    ExcelImportResult result;
    ProgressRest rest{progress};
    QList<DbKind> committed;
    std::optional<DbSession> db;
    try {
        const QList<ExcelSheetLayout>& layout = ExcelWorkbookLayout(kind);
        int i = 0;
        for (; i < layout.size() && i < book.sheets.size(); ++i) {
            if (!db || db->kind() != layout[i].database) {
                if (db) {
                    db->commit();
                    committed << db->kind();
                }
                db.reset();
                db.emplace(layout[i].database);
                db->beginTransaction();
            }
            progress.SetStatus(layout[i].name);
            progress.ShowProgress(0);
            SheetImporter importer(*db, context, progress);
            const ImportSheet sheet = SheetAt(kind, i);
            CountOf(result.counts, sheet) = importer.Import(sheet, book.sheets[i]);
            progress.HideProgress();
        }
        if (db) {
            db->commit();
            committed << db->kind();
        }
        db.reset();
        result.complete = i == layout.size();
    } catch (const NumberedError& e) {
        db.reset();  // rolls back what the failed database had not committed
        result.error = FormatErrorMessage(e.number(), e.description()) + kLineEnd + DatabaseStateLines(kind, committed);
    } catch (const std::exception& e) {
        db.reset();
        result.error =
            FormatErrorMessage(0, QString::fromUtf8(e.what())) + kLineEnd + DatabaseStateLines(kind, committed);
    }
    if (!result.ok())
        result.counts = {};
    return result;
}

QString ImportCountMessage(ExcelWorkbookKind kind, const ExcelImportCounts& counts)
{
    if (kind == ExcelWorkbookKind::Private)
        return QStringLiteral("成功导入工具：%1条,").arg(counts.tools) + kLineEnd +
               QStringLiteral("私人知识库：%1条!").arg(counts.personal);
    return QStringLiteral("成功导入知识库：%1条,").arg(counts.knowledge) + kLineEnd +
           QStringLiteral("公司事务：%1条,快递：%2条,").arg(counts.affairs).arg(counts.express) + kLineEnd +
           QStringLiteral("简洁：%1条,工具：%2条,").arg(counts.simple).arg(counts.tools) + kLineEnd +
           QStringLiteral("私人知识库：%1条!").arg(counts.personal);
}
