// Program entry: parses the command line (--folder names another program folder) and starts up.
#include <QApplication>
#include <QCommandLineParser>

#include "app/paths.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption folderOption(QStringList{"d", "folder"}, "Use <dir> as the program folder.", "dir");
    parser.addOption(folderOption);
    parser.process(app);
    if (parser.isSet(folderOption))
        SetProgramFolder(parser.value(folderOption));
    return 0;
}
