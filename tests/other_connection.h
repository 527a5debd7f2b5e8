#pragma once
// A connection of the test's own to a database file: another workstation, as far as the program
// can tell (it may hold a lock: "BEGIN EXCLUSIVE" keeps every other connection out until
// "ROLLBACK" or the object's end).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace qvtest {

// Values are bound.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path)
        : m_name(QStringLiteral("qv_test_other_%1").arg(++Serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_ok = db.open();
    }
    ~OtherConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    bool ok() const { return m_ok; }
    // Runs one statement; "" when it worked, the error's text otherwise.
    QString run(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(sql))
            return q.lastError().text();
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            return q.lastError().text();
        return {};
    }

private:
    static int& Serial()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
    bool m_ok = false;
};

}  // namespace qvtest
