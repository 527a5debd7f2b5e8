#pragma once
// How every SQLite connection of the program waits for a lock another connection holds.
//
// SQLite's own busy timeout sleeps longer and longer between its tries (up to 100 ms at a time),
// so beside a writer that frees the file only for moments between its commits (a teammate's
// program on a shared folder commits at every send) a reader misses those moments and fails
// although the file was free many times. This wait tries again every millisecond until the
// timeout has passed, measured on the clock: it fails only when the file stayed locked that long.
struct sqlite3;
class QSqlDatabase;

// Installs the wait on an open connection (it replaces SQLite's busy timeout and any other busy
// handler); 0 or less: no wait, a lock fails at once. Safe on any thread.
void SetBusyWait(sqlite3* db, int timeoutMs);
// The same on an open Qt SQL connection of SQLite's driver (a connection of its own that code
// outside the layer opens, on any thread); nothing for another driver.
void SetBusyWait(const QSqlDatabase& db, int timeoutMs);
