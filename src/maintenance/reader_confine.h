#pragma once
// The workbook reading program's body (quorvel-xlsx-reader, see xlsx_reader_main.cpp) and the
// confinement it puts itself under once it holds its workbook and its pipe: no new privileges
// and a system-call filter that lets through only what reading and sending the rows need (reading
// the workbook, writing the pipe, memory, the end). Any other call ends the process at once, so
// a workbook that takes over the reader can do no more than send rows the program checks anyway.
//
//     quorvel-xlsx-reader <sheets> <columns> <file bytes> <part bytes> <total bytes> <parts> <rows>
//                         <columns limit> <cell chars> <shared chars> <shared strings> <markup run>

// Confines the calling process for good. False (with nothing changed, or only no-new-privileges
// set) when the system refused it: the caller then reads nothing.
bool ConfineReader();

// Runs the reading program on the workbook open on descriptor 3, sending its rows to standard
// output, and returns its exit status. `confined`, when given, runs once the filter is on and
// before the workbook is read (a probe of the filter for tests).
int RunWorkbookReader(int argc, char** argv, void (*confined)() = nullptr);
