#pragma once
// The program's reads of a file give way to another program that waits to commit.
//
// SQLite gives a connection of a process that already reads a file the read lock without asking
// the kernel, also while another program waits to commit: the short reads of the program's
// connections, overlapping, would keep that program out for as long as they go on. Installed,
// every connection opened afterwards (through SQLite's default file system, Qt's included) finds
// the file busy while another process waits to commit, and its busy wait retries until that
// commit is done.

// Makes that file system SQLite's default, once per process; true when it is. Called before
// main() by the busy wait's own file: no connection is opened before it.
bool InstallReadersYield();

struct sqlite3_file;
// The descriptor SQLite reads a connection's database file through (`file` as
// SQLITE_FCNTL_FILE_POINTER gives it, the file opened at `name`), for a copy of its bytes in the
// kernel; -1 when it cannot be told for sure. Only read through, never closed: closing any
// descriptor of a file drops every lock this process holds on it.
int DatabaseDescriptor(sqlite3_file* file, const char* name);
