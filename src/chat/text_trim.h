#pragma once
#include <QString>

// The text with blanks (spaces only) cut from both ends; tabs and line breaks stay.
QString TrimSpaces(const QString& text);
