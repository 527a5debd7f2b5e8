#pragma once
#include <QString>

// The program folder: the executable's folder unless the command line names another one.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// folder + "/" + name, with no second separator when the folder already ends with one.
QString JoinProgramPath(const QString& folder, const QString& name);
