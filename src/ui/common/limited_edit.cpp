/*
 * Enforces a length limit on what the user enters into two Qt text boxes, and draws over-long
 * read-only text elided. Each input path asks Room() how many characters may still go in, counting
 * the selection as already gone, and cuts the new text with FittingText before it is inserted.
 * Input that fits goes on to the Qt base class. The overridden event handlers catch exceptions and
 * pass them to ReportAtEdge, since Qt does not support exceptions leaving an event handler.
 */
#include "ui/common/limited_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <climits>

#include "app/qt_edge.h"

namespace qvui {

// Room counts UTF-16 units. With room 3 and "ab" followed by an emoji (two units), the unit at
// index 2 is a high surrogate, so only "ab" is returned.
QString FittingText(const QString& text, int room)
{
    if (room >= text.size())
        return text;
    if (room <= 0)
        return QString();
    // A character outside the basic plane is never cut in half.
    return text.left(text.at(room - 1).isHighSurrogate() ? room - 1 : room);
}

}  // namespace qvui

namespace {

// A key press that inserts its text: printable text without Ctrl or Alt (AltGr composes text and
// comes without them).
bool InsertsText(const QKeyEvent* e)
{
    // Return, Backspace and similar keys carry control characters as text, which isPrint()
    // refuses, so they stay with the base class.
    if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return e->text().at(0).isPrint();
}

// Hands `deliver` the input-method event, with its commit string cut to `room` characters when
// it is longer.
template <typename F>
void DeliverFitting(QInputMethodEvent* e, int room, F deliver)
{
    if (e->commitString().size() <= room) {
        deliver(e);
        return;
    }
    // The preedit text and attributes are carried over so that the composition goes on as the
    // input method expects; only the committed text is shortened.
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(qvui::FittingText(e->commitString(), room), e->replacementStart(), e->replacementLength());
    deliver(&cut);
}

}  // namespace

// ---- LimitedLineEdit ----------------------------------------------------------------------------

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(false);
}

QRect LimitedLineEdit::LineRect() const
{
    // As QLineEdit: the style's contents less the text margins, two pixels of air at either side,
    // a line at least a font high centred on the height.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics fm(font());
    const int height = qMax(fm.boundingRect(text()).height(), fm.height());
    // The + 1 rounds an odd gap in favour of the top: in a box 20 high, a 15 high line starts (20
    // - 15 + 1) / 2 = 3 pixels down.
    return QRect(r.x() + 2, r.y() + (r.height() - height + 1) / 2, r.width() - 4, height);
}

QString LimitedLineEdit::shownText() const
{
    // Cases the drawing in paintEvent does not cover: text that can be edited, masked echo,
    // actions that may take up room in the box, and top or bottom alignment. QLineEdit paints
    // these itself.
    const bool plain = !isReadOnly() || echoMode() != QLineEdit::Normal || !actions().isEmpty() ||
                       (alignment() & Qt::AlignVertical_Mask & ~Qt::AlignVCenter);
    if (plain)
        return displayText();
    const QFontMetrics fm(font());
    const int room = LineRect().width();
    return fm.horizontalAdvance(text()) <= room ? text() : fm.elidedText(text(), Qt::ElideRight, room);
}

void LimitedLineEdit::paintEvent(QPaintEvent* e)
try {
    const QString shown = shownText();
    // Text that is not shortened is left to QLineEdit, so the code below only has to draw an
    // elided line.
    if (shown == displayText()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect line = LineRect();
    p.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins()));
    constexpr int kFlags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(line, kFlags, shown);
    // The selected characters of those shown (the "…" stands for the rest), in the selection's
    // colours.
    const qsizetype start = selectionStart();
    // The last character shown is the ellipsis, which is never highlighted. With "abcd…" shown and
    // six characters selected from index 2, end is min(8, 4) = 4 and the band covers "cd".
    const qsizetype end = qMin(start + selectedText().size(), shown.size() - 1);
    if (!hasSelectedText() || end <= start)
        return;
    const QFontMetrics fm(font());
    const int left = fm.horizontalAdvance(shown.left(start));
    const QRect band(line.left() + left, line.top(), fm.horizontalAdvance(shown.left(end)) - left, line.height());
    p.fillRect(band, palette().brush(QPalette::Highlight));
    // The whole line is drawn a second time, clipped to the band, so the highlighted glyphs fall
    // exactly on those already drawn.
    p.setClipRect(band, Qt::IntersectClip);
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(line, kFlags, shown);
} catch (...) {
    ReportAtEdge();
}

void LimitedLineEdit::setTypingLimit(int limit)
{
    m_limit = limit;
}

int LimitedLineEdit::Room() const
{
    // INT_MAX lets the callers compare and cut without a separate case for "no limit".
    if (m_limit <= 0)
        return INT_MAX;
    // With limit 10, 12 characters and 3 of them selected, 10 - (12 - 3) leaves room for 1.
    // Without the selection the result would be -2, hence the floor of 0.
    return std::max(0, m_limit - (int(text().size()) - int(selectedText().size())));
}

// Replaces the selection through QLineEdit::insert. With no room the inserted text is empty, yet
// the selection is still removed, so over-long text can shrink.
void LimitedLineEdit::InsertFitting(const QString& inserted)
{
    if (isReadOnly())
        return;
    insert(qvui::FittingText(inserted, Room()));
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* e)
try {
    if (m_limit > 0 && !isReadOnly()) {
        // Handled before the base class sees the key, because its own paste knows nothing of
        // m_limit.
        if (e->matches(QKeySequence::Paste)) {
            InsertFitting(QGuiApplication::clipboard()->text());
            e->accept();
            return;
        }
        // Only a key whose text does not fit is taken over here; other keys keep QLineEdit's
        // normal handling.
        if (InsertsText(e) && Room() < e->text().size()) {
            InsertFitting(e->text());
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
} catch (...) {
    ReportAtEdge();
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* e)
try {
    DeliverFitting(e, Room(), [this](QInputMethodEvent* ev) { QLineEdit::inputMethodEvent(ev); });
} catch (...) {
    ReportAtEdge();
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* e)
try {
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once and the caller owns the menu, so it has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard "paste" item is the one wired to paste(): it is rewired to the fitting insert.
    for (QAction* action : menu->actions()) {
        // disconnect() returns true only if that connection existed, which is how the paste item
        // is recognised. Both connection syntaxes are tried, as the menu may have been wired with
        // either.
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
            disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, Guarded([this] { InsertFitting(QGuiApplication::clipboard()->text()); }));
    }
    menu->popup(e->globalPos());
} catch (...) {
    ReportAtEdge();
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* e)
try {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_limit > 0 && e->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly()) {
            // Deselecting comes before Room() is asked: the middle click inserts beside the
            // selected text instead of replacing it, so that text must count towards the length.
            deselect();
            InsertFitting(clipboard->text(QClipboard::Selection));
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
} catch (...) {
    ReportAtEdge();
}

// ---- LimitedPlainTextEdit -----------------------------------------------------------------------

LimitedPlainTextEdit::LimitedPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setAcceptDrops(false);
    // Tab moves to the next widget instead of inserting a tab character.
    setTabChangesFocus(true);
}

void LimitedPlainTextEdit::setTypingLimit(int limit)
{
    m_limit = limit;
}

int LimitedPlainTextEdit::Room() const
{
    if (m_limit <= 0)
        return INT_MAX;
    // characterCount() includes the document's final paragraph separator: "ab" gives 3, so 1 is
    // taken off.
    const int length = document()->characterCount() - 1;  // the text's characters, a line break counting one
    const QTextCursor c = textCursor();
    return std::max(0, m_limit - (length - (c.selectionEnd() - c.selectionStart())));
}

void LimitedPlainTextEdit::keyPressEvent(QKeyEvent* e)
try {
    // A paste key goes on to the base class, which calls insertFromMimeData, where the cut is
    // made.
    if (m_limit > 0 && !isReadOnly() && !e->matches(QKeySequence::Paste)) {
        // Return's text is not printable, so InsertsText misses it and a line break needs its own
        // check for one free character.
        const bool lineBreak = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((lineBreak && Room() < 1) || (InsertsText(e) && Room() < e->text().size())) {
            if (!lineBreak && Room() > 0)
                insertPlainText(qvui::FittingText(e->text(), Room()));
            e->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
} catch (...) {
    ReportAtEdge();
}

void LimitedPlainTextEdit::inputMethodEvent(QInputMethodEvent* e)
try {
    DeliverFitting(e, Room(), [this](QInputMethodEvent* ev) { QPlainTextEdit::inputMethodEvent(ev); });
} catch (...) {
    ReportAtEdge();
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData* source)
try {
    if (m_limit <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    if (isReadOnly())
        return;
    QString text = source->text();
    // A line break counts one character in the document. Folding "\r\n" first makes "a\r\nb" cost
    // 3 of the room instead of 4, and keeps the cut from falling inside a pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    insertPlainText(qvui::FittingText(text, Room()));
} catch (...) {
    ReportAtEdge();
}
