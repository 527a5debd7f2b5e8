#pragma once
// The rows of one worksheet of the Excel import against what its database holds: the names stored,
// read in short parts before the write lock, each part a read of its own; the rows to add (whose
// names are neither stored nor taken by an earlier row of the workbook), set aside as they will be
// stored (texts, pinyin codes) in the connection's temporary tables, which take no lock of the
// files; and their writes, in the write transaction, after a look at what other workstations
// committed since the names were read: each worksheet's rows copied in one statement. Everything
// here runs on the import's write thread.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/database.h"
#include "maintenance/excel_import_internal.h"

class JointCommitConnection;

// Told on the import's write thread once a worksheet's stored names and categories are read and
// before anything of it is written (tests: another workstation's commit made in between).
extern std::function<void()> g_importNamesRead;

namespace excelimport {

// A name as the database compares names (COLLATE NOCASE): letters A-Z as a-z, all else as it is.
inline QString NameKey(const QString& name)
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
// the table once per row. The names are kept one after another in large blocks, not each in an
// allocation of its own: a million small allocations, freed, leave the allocator a heap of small
// pieces to sort out at the next large request, which the window's thread makes while it paints.

// The ids of the stored rows of one table (or of one part of it) by name, within a scope (the
// big category of a small one, else 0): what "select id from <table> where name=?" finds, the
// first row when several share a name. Read once per worksheet and kept up to date with the rows
// the pass takes, so a worksheet of many rows does not search the table once per row.
class NameIds {
public:
    // The id, or std::nullopt when no row has the name.
    std::optional<qint64> Find(const QString& name, qint64 scope = 0) const
    {
        const QString key = NameKey(name);
        const auto it = m_ids.constFind({scope, QStringView(key)});
        if (it == m_ids.constEnd())
            return std::nullopt;
        return *it;
    }
    // Room for `more` names besides those held: growing the table moves every name held, which
    // for a worksheet of many rows would hold the window at one row for far longer than the rest.
    void Reserve(qsizetype more) { m_ids.reserve(m_ids.size() + more); }
    // The first id of a name stays: a later row of the same name is never found by it.
    void Add(const QString& name, qint64 id, qint64 scope = 0)
    {
        const QString key = NameKey(name);
        if (!m_ids.contains({scope, QStringView(key)}))
            m_ids.insert({scope, Kept(key)}, id);
    }
    // The name's id is `id` from now on.
    void Set(const QString& name, qint64 id, qint64 scope = 0)
    {
        const QString key = NameKey(name);
        const auto it = m_ids.find({scope, QStringView(key)});
        if (it != m_ids.end())
            *it = id;
        else
            m_ids.insert({scope, Kept(key)}, id);
    }
    // Forgets every name, giving its memory back.
    void Clear()
    {
        m_ids = {};
        std::vector<std::unique_ptr<char16_t[]>>().swap(m_blocks);
        m_blockUsed = 0;
    }

private:
    static constexpr qsizetype kBlockChars = 256 * 1024;

    // The key copied into the blocks, which never move.
    QStringView Kept(const QString& key)
    {
        if (m_blocks.empty() || kBlockChars - m_blockUsed < key.size()) {
            m_blocks.push_back(std::make_unique<char16_t[]>(size_t(std::max(kBlockChars, key.size()))));
            m_blockUsed = 0;
        }
        char16_t* at = m_blocks.back().get() + m_blockUsed;
        std::copy_n(key.utf16(), key.size(), at);
        m_blockUsed += key.size();
        return QStringView(at, key.size());
    }

    QHash<std::pair<qint64, QStringView>, qint64> m_ids;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_blockUsed = 0;  // of the last block
};

// The rows of one worksheet.
class SheetImporter {
public:
    // `rows`: how many rows the worksheet holds below its header row; `file`: the database of its
    // tables, open on `db` (its own file or the one attached); `added`: the count of rows stored.
    // Reads the names stored, in parts, each its own read (the write has not begun).
    SheetImporter(ImportSheet kind, JointCommitConnection& db, DbKind file, const ExcelImportContext& context,
                  int rows, int& added);

    // Sets the row aside for the write unless its name is stored or taken: its values as they
    // will be stored, its name's pinyin code worked out, in the connection's temporary tables.
    void Row(const QStringList& cells);

    // In the write transaction (its lock held): reads what other workstations committed since the
    // names were read, leaves out the rows whose names came in meanwhile, finds or adds the
    // categories the rows use, then copies the rows set aside into the file in one statement.
    void Write();

    // The rows set aside for the write.
    qsizetype KeptRows() const { return m_keptRows; }

private:
    // A read of the names (and more) of one table: by id from `after` on, each part its own read.
    struct Reading {
        NameIds* into;
        QString sql;          // "... where id > ?1<and more> order by id limit ?2", its values from ?3 on
        QVariantList params;  // from ?3 on
        bool scoped;
        qint64 last = 0;      // the largest id read
    };
    // A category the rows set aside name (for knowledge items, a big and a small one), in the order
    // they first came, and how many rows name it.
    struct CategoryUse {
        QString name;
        QString small;
        qsizetype rows = 0;
    };
    void Read(Reading& reading, bool all, QStringList* names = nullptr);
    // The index of the category the cells name in m_uses (added on its first use).
    qint64 UseOf(const QStringList& cells);
    QString Pinyin(const QString& name) const;
    qint64 Insert(const QString& table, const DbValues& values);
    // The id of the category of this name (in big category `scope`) in `table`, as stored now: the
    // one read before the write lock when it is still stored under that name, else the first one
    // stored under the name now (another workstation deleted or renamed it meanwhile), else none.
    // Each id is looked at once (`sure`).
    std::optional<qint64> Current(const QString& table, NameIds& ids, QSet<qint64>& sure, const QString& name,
                                  std::optional<qint64> scope = std::nullopt, const QString& more = {});
    qint64 Category(const QString& table, const QString& name, DbValues values = {});
    // The big and the small category of knowledge items.
    std::pair<qint64, qint64> KnowledgeCategories(const QString& bigName, const QString& smallName);
    // The temporary tables of the rows set aside and of their categories' ids.
    QString RowsTable() const;
    QString CategoriesTable() const;

    ImportSheet m_kind;
    JointCommitConnection& m_db;
    DbKind m_file;
    const ExcelImportContext& m_context;
    int& m_added;
    NameIds m_names;       // the rows of the worksheet's own table and the rows set aside (-their seq)
    NameIds m_categories;  // its categories (the big ones for knowledge items)
    NameIds m_smalls;      // the small categories of knowledge items, by big category
    QList<Reading> m_readings;
    QSet<qint64> m_sureCategories, m_sureSmalls;  // made or checked in the write transaction
    QList<CategoryUse> m_uses;
    QHash<std::pair<QString, QString>, qint64> m_useIndex;  // by NameKey of the names
    qsizetype m_keptRows = 0;
    bool m_written = false;
};

}  // namespace excelimport
