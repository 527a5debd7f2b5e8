#pragma once
// XPCmdButton: the dialogs' push button. Its face is cut from the five-cell face strip
// (normal, pressed, disabled, hover, focused) and fitted to the button in nine slices: the
// 3-pixel corners unscaled, edges and middle stretched. A caption sits one pixel right of
// centre. A 10 ms hover watch, started by the first move over the button, notices when the
// cursor has left it.
//
// Hosts connect to Click; they set Caption, Enabled (QWidget::setEnabled) and geometry.
// The keyboard does not click the button (its key events only pass through); an access key
// ("&x" in the caption, Alt+x) does.
#include <QPixmap>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class XPCmdButton : public QWidget {
    Q_OBJECT
public:
    explicit XPCmdButton(QWidget* parent = nullptr);
    // A new instance named name: objectName and Caption are name.
    XPCmdButton(const QString& name, QWidget* parent);

    // ---- properties ----
    bool Enabled() const { return isEnabled(); }
    // Enabled is set with QWidget::setEnabled; the face and the caption colour follow every
    // change of the enabled state (also one that comes from a parent).
    int State() const { return m_state; }
    void setState(int state);  // 1 focused face, 0 normal face, anything else keeps the last rest face
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QFont Font() const { return font(); }  // set with QWidget::setFont
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int code);  // a code that is no pointer shape is ignored
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& picture);

    // ---- persisted properties (keys "State", "Enabled", "Caption", "Font", "MPTR", "MICON") ----
    void InitProperties();  // the values of a new instance
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;  // values equal to their default are left out, except MPTR and MICON

    // ---- looks, for hosts and tests ----
    int shownCell() const { return m_cell; }  // face cell shown now: 0 normal 1 pressed 2 disabled 3 hover 4 focused
    QRect labelRect() const;                  // where the caption is drawn
    static QRect LabelRect(QSize control, QSize label);
    bool hoverWatchActive() const { return m_watch.isActive(); }
    QSize sizeHint() const noexcept override { return {50, 22}; }

signals:
    void Click();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MOUSEOUT();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // The persisted state changed (key of the property).
    void propertyChanged(const QString& key);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void Redraw();
    void PaintState(int cell);
    void WatchTick();
    bool Inside(QPointF p) const;
    QPointF EventPoint(QPointF p, bool move) const;
    void ApplyMousePointer();

    QTimer m_watch;
    int m_state = 0;
    int m_restCell = 0;
    int m_cell = 0;
    QString m_caption;
    int m_mousePointer = 0;
    QPixmap m_mouseIcon;
    int m_shortcut = 0;
    bool m_clickArmed = false;  // a left press on the button waits for its release
};
