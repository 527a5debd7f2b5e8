#pragma once
// XButton: a button that paints its whole face itself: flat fill, optional frame, optional
// picture and a one-line caption; hover and pressed looks with thin raised / sunken edges.
// Only the mouse produces Click.
//
// Colours are values &H00BBGGRR (or &H800000nn system colours), see qvdraw::ToQColor.
// Coordinates handed out by the events are twips relative to the face (15 twips per pixel).
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "controls/drawn_pictures.h"

class QTimer;

class XButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool IfDraw READ IfDraw WRITE setIfDraw)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString ToolTip READ ToolTip WRITE setToolTip)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(uint MouseOnColor READ MouseOnColor WRITE setMouseOnColor)
    Q_PROPERTY(uint MouseDownColor READ MouseDownColor WRITE setMouseDownColor)
    Q_PROPERTY(uint Style3DColor1 READ Style3DColor1 WRITE setStyle3DColor1)
    Q_PROPERTY(uint Style3DColor2 READ Style3DColor2 WRITE setStyle3DColor2)
    Q_PROPERTY(uint StyleColor READ StyleColor WRITE setStyleColor)
    Q_PROPERTY(uint StyleColor2 READ StyleColor2 WRITE setStyleColor2)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(int style READ Style WRITE setStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    using OleColor = qvdraw::OleColor;
    // StyleColor2 value meaning "no second frame colour" (-1).
    static constexpr OleColor kNoColor = 0xFFFFFFFFu;

    explicit XButton(QWidget* parent = nullptr);
    ~XButton() override;

    // ---- properties ----
    bool IfDraw() const { return m_ifDraw; }
    void setIfDraw(bool on);
    // Setting it replaces any hover or pressed look by the plain face at once.
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor c);
    QString Tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }
    // The button's own tooltip text (the widget's tooltip, shown anywhere over the face).
    QString ToolTip() const { return toolTip(); }
    using QWidget::setToolTip;
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor c);
    // Hover colour, used from the next hover entry.
    OleColor MouseOnColor() const { return m_mouseOnColor; }
    void setMouseOnColor(OleColor c);
    // Pressed colour, used from the next left press.
    OleColor MouseDownColor() const { return m_mouseDownColor; }
    void setMouseDownColor(OleColor c);
    OleColor Style3DColor1() const { return m_style3DColor1; }
    void setStyle3DColor1(OleColor c);
    OleColor Style3DColor2() const { return m_style3DColor2; }
    void setStyle3DColor2(OleColor c);
    OleColor StyleColor() const { return m_styleColor; }
    void setStyleColor(OleColor c);
    // kNoColor (-1): the frame is one rectangle in StyleColor.
    OleColor StyleColor2() const { return m_styleColor2; }
    void setStyleColor2(OleColor c);
    // A null pixmap is no picture.
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& pm);
    // Arrangement of picture and caption: 0 side by side, 1 picture above caption, other: neither.
    int Style() const { return m_style; }
    void setStyle(int s);
    using QWidget::setStyle;
    // Enabled and Font are the widget's own (setEnabled / setFont repaint the face).
    bool Enabled() const { return isEnabled(); }
    // Stores the text only; the face shows it at the next repaint (SetButton and others).
    QString Caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }

    // ---- operations ----
    void DrawMouseOn();   // SetButton, then the raised edges
    void DrawMouseOut();  // face colour back to BackColor, then SetButton
    void SetButton();     // repaints fill, frame, picture and caption; no edges

    // ---- design settings ----
    // The stored properties under their keys; values equal to the read default are left out.
    QVariantMap WriteProperties() const;
    // Reads stored properties (missing keys take the read defaults) and ends with SetButton.
    void ReadProperties(const QVariantMap& bag);
    // A new, hidden element of a control array: a copy of this button's design settings,
    // font, size and position, under parent.
    XButton* Clone(QWidget* parent) const;

    // The face as last painted (what the window shows).
    const QImage& FaceImage() const { return m_face; }
    // Current fill colour of the face (0 = not set yet).
    OleColor FaceColor() const { return m_faceColor; }
    bool IsOver() const { return m_isOver; }

    // Where the hover watch reads the cursor (screen pixels); QCursor::pos when not set.
    static void SetCursorSource(std::function<QPoint()> source);

signals:
    void Click();
    void MouseOn();
    void MOUSEOUT();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void onTick();
    void drawEdges(bool raised);
    void drawCaption(QPainter& p, int x, int y);
    void drawPicture(QPainter& p, int x, int y);
    static QPoint cursorPos();

    QImage m_face;
    QTimer* m_timer = nullptr;

    bool m_ifDraw = false;
    OleColor m_backColor = 0x8000000Fu;
    QString m_tag;
    OleColor m_foreColor = 0x80000012u;
    OleColor m_mouseOnColor = 0x80000004u;
    OleColor m_mouseDownColor = 0x80000004u;
    OleColor m_style3DColor1 = 0xFCF2EBu;
    OleColor m_style3DColor2 = 0x808080u;
    OleColor m_styleColor = 0x000000u;
    OleColor m_styleColor2 = kNoColor;
    QPixmap m_picture;
    int m_style = 0;
    QString m_caption;

    OleColor m_faceColor = 0;
    bool m_isOver = false;
    int m_isDown = 0;
    int m_downButton = 0;
    int m_entryX = 0, m_entryY = 0;
    int m_entryScreenX = 0, m_entryScreenY = 0;
    bool m_reading = false;
};
