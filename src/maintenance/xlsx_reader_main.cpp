// quorvel-xlsx-reader: reads the workbook open on descriptor 3 and sends its rows to standard
// output (excel_pipe.h). The program starts it for every workbook it reads, with limits on its
// memory and time, so that no file, however damaged, can end or stall the program itself; once it
// holds its workbook and its pipe it confines itself to reading, writing and memory
// (reader_confine.h).
#include "maintenance/reader_confine.h"

int main(int argc, char** argv)
{
    return RunWorkbookReader(argc, argv);
}
