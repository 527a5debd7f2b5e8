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
