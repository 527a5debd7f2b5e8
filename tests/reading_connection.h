#pragma once
// Another connection in a read transaction on the shared file (or another), as another workstation
// that reads holds it: while it holds its lock, no commit there can end.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "data/database.h"

namespace qvtest {

class ReadingConnection {
public:
    explicit ReadingConnection(const QString& path = SharedDbPath())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(path);
        if (db.open()) {
            look = QSqlQuery(db);
            reading = look.exec("BEGIN") && look.exec("SELECT count(0) FROM sqlite_master") && look.next();
        }
    }
    ~ReadingConnection()
    {
        LetGo();
        look = QSqlQuery();
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    ReadingConnection(const ReadingConnection&) = delete;
    ReadingConnection& operator=(const ReadingConnection&) = delete;
    bool LetGo()
    {
        look.finish();
        return look.exec("COMMIT");
    }
    // The rows of simple with this name, as this connection reads them now (-1: it cannot read).
    int Count(const QString& name)
    {
        look.prepare("SELECT count(0) FROM simple WHERE name=?");
        look.addBindValue(name);
        const int n = look.exec() && look.next() ? look.value(0).toInt() : -1;
        look.finish();
        return n;
    }
    static constexpr const char* kName = "reader";
    QSqlQuery look;
    bool reading = false;
};

}  // namespace qvtest
