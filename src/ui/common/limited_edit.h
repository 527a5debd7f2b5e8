#pragma once
// Text boxes whose length limit binds the user's input only. Typing, pasting (keys, context menu,
// middle click) and input-method commits insert at most what fits: the limit minus the length the
// text keeps after the selection is replaced; a text that is already longer takes no new
// characters but may still be shortened. Text set from code (setText, setPlainText) is kept whole,
// whatever its length: QLineEdit::maxLength would cut it. Neither box accepts dropped text.
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qvui {
// The first `room` characters of text (all of it when it fits), without half of a character
// outside the basic plane at the cut.
QString FittingText(const QString& text, int room);
}  // namespace qvui

// A read-only box shows a text too long for it cut after a whole character and ended with "…",
// with or without the focus: it cannot be edited, and the line a box scrolls to its cursor would
// slice the glyphs at its edges. A selection shows on the part the box shows.
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);
    int typingLimit() const { return m_limit; }
    void setTypingLimit(int limit);  // 0 or less: no limit
    // The text the box draws.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int Room() const;
    void InsertFitting(const QString& text);
    // Where QLineEdit lays out its line of text.
    QRect LineRect() const;
    int m_limit = 0;
};

class LimitedPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedPlainTextEdit(QWidget* parent = nullptr);
    int typingLimit() const { return m_limit; }
    void setTypingLimit(int limit);  // 0 or less: no limit

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    // Pastes by key, context menu and middle click arrive here.
    void insertFromMimeData(const QMimeData* source) override;

private:
    int Room() const;
    int m_limit = 0;
};
