// A small program the process tests of backup, restore and compaction run and kill:
//
//   backup_helper backup  <program folder> <target>  [pause report]
//   backup_helper restore <program folder> <source>  [pause report]
//   backup_helper compact <program folder>           [pause report]
//     runs the operation on the shared database of that program folder, printing
//     "report <n> <done> <total>" for each progress report; with a pause report it prints "paused"
//     at that report and waits (inside the operation) until it is killed. At the end "done", or
//     "error <number> <text>".
//   backup_helper readloop  <database file>
//     until a line arrives on standard input, reads the knowledge rows' count, total name length
//     and largest id in one transaction ("read <values>");
//   backup_helper writeloop <database file> [wait ms]
//     for each line "w" on standard input (until "stop" or its end), writes two simple rows
//     "w<n>a" and "w<n>b" in one transaction ("wrote <n>").
//   Both answer "busy" when the file stays locked for 10 ms (the writer: the wait given, as SQLite
//   waits), "error <code> <text>" otherwise.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include "app/globals.h"
#include "app/paths.h"
#include "data/backup.h"

namespace {

void Line(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool StopRequested()
{
    pollfd p{0, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

int Loop(const QString& path, bool write, int waitMs)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Line(QStringLiteral("error open %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        return 1;
    }
    sqlite3_busy_timeout(db, waitMs);
    // The writer writes when asked, so that it cannot keep the file locked all the time.
    auto more = [write] {
        if (!write)
            return !StopRequested();
        char line[64];
        return std::fgets(line, sizeof line, stdin) && line[0] == 'w';
    };
    for (qint64 n = 1; more(); ++n) {
        const QByteArray sql =
            write ? QStringLiteral("BEGIN IMMEDIATE; INSERT INTO simple (name, typeid) VALUES ('w%1a', %1), ('w%1b', %1);"
                                   " COMMIT;")
                        .arg(n)
                        .toUtf8()
                  : QByteArray("BEGIN; SELECT count(*) || ' ' || total(length(name)) || ' ' || ifnull(max(id), 0)"
                               " FROM knowledge; COMMIT;");
        QString result;
        char* message = nullptr;
        const int rc = sqlite3_exec(
            db, sql.constData(),
            [](void* out, int, char** values, char**) {
                *static_cast<QString*>(out) = QString::fromUtf8(values[0]);
                return 0;
            },
            &result, &message);
        sqlite3_free(message);
        if (rc == SQLITE_OK) {
            Line(write ? QStringLiteral("wrote %1").arg(n) : QStringLiteral("read ") + result);
            continue;
        }
        const int code = sqlite3_extended_errcode(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((code & 0xFF) == SQLITE_BUSY)
            Line(QStringLiteral("busy"));
        else
            Line(QStringLiteral("error %1 %2").arg(code).arg(QString::fromUtf8(sqlite3_errmsg(db))));
        if (write)
            --n;  // that pair was not written
    }
    sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString op = args[0];
    if (op == QLatin1String("readloop") || op == QLatin1String("writeloop"))
        return Loop(args[1], op == QLatin1String("writeloop"), args.value(2, QStringLiteral("10")).toInt());

    SetProgramFolder(args[1]);
    // A copy of the live file reports after each chunk, not after each part of the time it may
    // hold the file: the kill points are then the same on any machine.
    g_backupPartMs = 0;
    const bool takesFile = op != QLatin1String("compact");
    const QString file = takesFile ? args.value(2) : QString();
    const qint64 pauseAt = args.value(takesFile ? 3 : 2, QStringLiteral("0")).toLongLong();
    qint64 reports = 0;
    const DbProgress progress = [&](qint64 done, qint64 total) {
        ++reports;
        Line(QStringLiteral("report %1 %2 %3").arg(reports).arg(done).arg(total));
        if (reports == pauseAt) {
            Line(QStringLiteral("paused"));
            for (;;)
                ::pause();  // until the test kills this process
        }
    };
    try {
        if (op == QLatin1String("backup"))
            BackupDatabase(DbKind::Shared, file, progress);
        else if (op == QLatin1String("restore"))
            RestoreDatabase(DbKind::Shared, file, progress);
        else if (op == QLatin1String("compact"))
            CompactDatabase(DbKind::Shared, progress);
        else
            return 2;
    } catch (const DbError& e) {
        Line(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        return 1;
    }
    Line(QStringLiteral("done"));
    return 0;
}
