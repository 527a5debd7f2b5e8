#pragma once
// Text lengths as the system's ANSI code page counts them (GBK: two bytes for a Chinese
// character, one for ASCII; a character GBK lacks counts as its one-byte "?"): the fixed byte
// buffers of the settings file and the notification area's tip are measured so.
#include <QString>

// The ANSI bytes of one code point.
int AnsiCharBytes(char32_t codePoint);
// The longest start of text whose ANSI bytes are at most maxBytes, no character split.
QString AnsiLeft(const QString& text, qsizetype maxBytes);
