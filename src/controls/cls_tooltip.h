#pragma once
// clsTooltip: one tooltip window attached to one window of the caller (the tool window). While
// the mouse rests over the tool window the tip shows TipText, as a balloon (style 1) or a
// rectangle, optionally with a bold title and a title icon.
//
// The instance owns one tip window for its whole life and reuses it: Create re-attaches it to
// the given tool window and applies the settings, Destroy detaches and hides it. Hosts call
// Create or Destroy on every mouse move; no window is made or destroyed there.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "controls/drawn_pictures.h"

// Where a tip of `size` shows for `anchor` (screen pixels) on a screen whose free part is `area`
// (an empty area: no screen known, nothing is kept on it): its top-left corner, the x of the
// balloon's stem inside it and whether the stem points up. A balloon that does not fit below
// shows above; one pushed sideways to stay on the screen keeps its stem under the anchor (as far as
// the body's straight edge reaches).
struct TipPlace {
    QPoint topLeft;
    int stemX = 0;
    bool stemUp = true;
    bool operator==(const TipPlace&) const = default;
};
TipPlace PlaceTip(QPoint anchor, QSize size, bool balloon, bool centred, const QRect& area);

// The tip window itself: frameless, never takes focus.
class TipWindow : public QWidget {
    Q_OBJECT
public:
    TipWindow();
    // Balloon or rectangle, and whether the window stays on top.
    void SetLook(bool balloon, bool topMost);
    bool IsTopMost() const { return m_topMost; }
    void SetContent(const QString& title, int icon, const QString& text);
    // std::nullopt: the desktop's tooltip colours.
    void SetColours(std::optional<QColor> fore, std::optional<QColor> back);
    bool IsBalloon() const { return m_balloon; }
    QString Text() const { return m_text; }
    QString Title() const { return m_title; }
    int TitleIcon() const { return m_icon; }
    QColor ForeColour() const;
    QColor BackColour() const;
    // Shows the tip with its pointing corner at anchor (screen pixels); centred: anchor is the
    // middle of the tip's top edge.
    void ShowAt(QPoint anchor, bool centred);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void relayout();
    QSize contentSize() const;

    bool m_balloon = false;
    bool m_topMost = false;
    QString m_title, m_text;
    int m_icon = 0;
    std::optional<QColor> m_fore, m_back;
    QPoint m_anchor;
    bool m_centred = false;
    bool m_stemUp = true;
    int m_stemX = -1;  // from the last placing; -1 before it
    int stemX() const;
};

class clsTooltip : public QObject {
    Q_OBJECT
public:
    explicit clsTooltip(QObject* parent = nullptr);
    ~clsTooltip() override;

    // 1: balloon tip; anything else: rectangular tip. Takes effect at the next Create.
    int32_t style() const { return m_style; }
    void setStyle(int32_t s) { m_style = s; }
    // Non-zero: the tip is centred below the tool window. Takes effect at the next Create.
    int16_t Centered() const { return m_centered; }
    void setCentered(int16_t c) { m_centered = c; }
    // Exactly 1: the tip window stays on top. Takes effect at the next Create.
    int16_t TopMost() const { return int16_t(m_topMost); }
    void setTopMost(int16_t t) { m_topMost = t; }

    // Attaches the tip window to tool (made at the first call, reused afterwards) with the
    // stored settings and text.
    void Create(QWidget* tool);

    // Title icon: 0 none, 1 information, 2 warning, 3 error.
    int32_t Icon() const { return m_icon; }
    void setIcon(int32_t icon);
    // &HBBGGRR; 0 at Create leaves the desktop's colour, written while attached it is black.
    qvdraw::OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(qvdraw::OleColor c);
    QString Title() const { return m_title; }
    void setTitle(const QString& t);
    qvdraw::OleColor BackColor() const { return m_backColor; }
    void setBackColor(qvdraw::OleColor c);
    // Stored; while attached the tip shows the new text at once.
    QString TipText() const { return m_tipText; }
    void setTipText(const QString& t);

    // Detaches the tip window from its tool window and hides it; nothing when not attached.
    void Destroy();

    // Auto-pop time and initial delay in milliseconds; take effect at the next Create.
    int32_t VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(int32_t ms) { m_visibleTime = ms; }
    int32_t DelayTime() const { return m_delayTime; }
    void setDelayTime(int32_t ms) { m_delayTime = ms; }

    // The one tip window (null before the first Create) and whether it is attached.
    TipWindow* Window() const { return m_window; }
    bool IsAttached() const { return m_attached; }
    QWidget* ToolWindow() const { return m_tool; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void detachTool();
    void showTip();
    void hideTip();
    void applyTitle();

    qvdraw::OleColor m_backColor = 0;
    QString m_title;
    qvdraw::OleColor m_foreColor = 0;
    int32_t m_icon = 0;
    int16_t m_centered = 0;
    int32_t m_style = 0;
    QString m_tipText;
    int32_t m_visibleTime = 5000;
    int32_t m_delayTime = 400;
    int32_t m_topMost = 0;

    TipWindow* m_window = nullptr;
    bool m_attached = false;
    bool m_popped = false;  // the tip timed out; it shows again after the mouse leaves or the text changes
    QPointer<QWidget> m_tool;
    QPointer<QWidget> m_toolViewport;
    QTimer m_delay;
    QTimer m_autoPop;
};
