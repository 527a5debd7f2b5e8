#pragma once
#include "chat/text_trim.h"
// The text a send puts on the clipboard: an entry's text (ComposeSendText) and the text of a hot
// key's knowledge items (HotKeyText).
#include <QChar>
#include <QList>
#include <QString>
#include <functional>

class Settings;

// Carriage return and line feed: the line break of every sent text.
inline const QString kSendLineBreak = QStringLiteral("\r\n");


// The text of an entry of kind `kind` ('S' a quick phrase: the phrase alone; any other kind: the
// description, or the title, a line break and the description as SendCaptionDesc says), both
// trimmed of blanks first, followed by the line breaks EndNewLineOne and EndNewLineTwo ask for.
QString ComposeSendText(const Settings& settings, QChar kind, const QString& title, const QString& description);

// The ids of a hot key's content: comma-separated whole numbers; blanks around them and empty
// parts are ignored. A part that is not a whole number names no item: it is left out (and the
// content's other ids still count).
QList<qint64> ParseHotKeyIds(const QString& content);

// The text hot key `index` (0..11) sends: for each knowledge item its content names, in the
// order the database returns them, the trimmed title, a line break and the trimmed description
// (flag "1") or the trimmed description alone, each followed by two line breaks; the final two
// line breaks are dropped when AddHotKeyEndNewLine is "0"; the whole trimmed of blanks. Empty
// when no item contributes. Reads the shared database (throws DbError). `gone` (optional) gets
// the ids the content names that the file no longer holds, in the content's order. While another
// workstation holds the file, the items are read aside, waiting up to busyMs (0: the wait during
// work) while the window answers; `waiting` is told when that wait begins and ends.
QString HotKeyText(const Settings& settings, int index, QList<qint64>* gone = nullptr, int busyMs = 0,
                   const std::function<void(bool)>& waiting = {});
