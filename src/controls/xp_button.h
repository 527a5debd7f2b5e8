#pragma once
// XPButton: a push button that paints its whole face itself in one of sixteen styles
// (xpbutton::ButtonType: framed, rounded, shaded, elliptic, gradient, see-through, ...), in
// one of four colour schemes (xpbutton::Scheme), with a word-wrapped caption and an optional
// picture beside, above, below or behind it, shadow effects, a hover look and an optional
// check-box behaviour in which a click latches the button down.
//
// The face is painted onto a persistent image that the widget shows on every repaint
// (FaceImage); DrawButton paints it. The window takes the shape of its style as its mask.
// Positions of the events are pixels of the control. The events' arguments are references: the
// button acts on the values the host leaves in them. A host may delete the button inside any of
// its events; the button then touches nothing of itself afterwards.
//
// The host tells the button whether it is being designed (setDesignTime) and whether it is the
// window's default button (setDisplayAsDefault). The access key ("&x" in the caption) is an
// Alt+x shortcut of the host window.
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include "controls/xp_button_colors.h"
#include "controls/xp_button_paint.h"

class XPButton : public QWidget {
    Q_OBJECT
public:
    using OleColor = qvdraw::OleColor;

    explicit XPButton(QWidget* parent = nullptr);
    // A new instance named name: objectName and Caption are name.
    XPButton(const QString& name, QWidget* parent);
    ~XPButton() override;

    // ---- properties; each setter tells the host through propertyChanged, unless noted ----
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor c);  // at design time also BackOver
    OleColor BackOver() const { return m_backOver; }
    void setBackOver(OleColor c);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor c);  // at design time also ForeOver
    OleColor ForeOver() const { return m_foreOver; }
    void setForeOver(OleColor c);
    OleColor MaskColor() const { return m_maskColor; }
    void setMaskColor(OleColor c);
    int ButtonType() const { return m_buttonType; }
    void setButtonType(int type);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // Enabled is the button's own; QWidget::setEnabled sets it as well (a disabled parent does not).
    bool Enabled() const { return m_enabled; }
    QFont Font() const { return font(); }
    void setFontProperty(const QFont& f);  // notified as "FONT"; QWidget::setFont alone is not
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool on);  // the font attributes are not notified
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool on);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool on);
    int FontSize() const;  // points, rounded half to even
    void setFontSize(int points);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& name);
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int scheme);  // styles 15 and 16 always keep CustomColors
    bool ShowFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool on);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int code);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& picture);
    WId hWnd() const { return effectiveWinId(); }
    bool SoftBevel() const { return m_softBevel; }
    void setSoftBevel(bool on);
    QPixmap PictureNormal() const { return m_pictureNormal; }  // a null pixmap is no picture
    void setPictureNormal(const QPixmap& picture);
    QPixmap PictureOver() const { return m_pictureOver; }
    void setPictureOver(const QPixmap& picture);  // stored under "PICH", notified as "PICO"
    int PicturePosition() const { return m_picturePosition; }  // 0 left 1 right 2 top 3 bottom 4 behind
    void setPicturePosition(int position);
    bool UseMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool on);
    bool UseGreyscale() const { return m_useGreyscale; }
    void setUseGreyscale(bool on);
    int SpecialEffect() const { return m_effect; }  // 0 none 1 raised 2 sunken 3+ shadow
    void setSpecialEffect(int effect);
    bool CheckBoxBehaviour() const { return m_checkBoxBehaviour; }
    void setCheckBoxBehaviour(bool on);
    bool Value() const { return m_value; }
    void setValue(bool on);
    static QString Version() { return QStringLiteral("2.1.8"); }
    OleColor BackColorSecond() const { return m_backColorSecond; }
    void setBackColorSecond(OleColor c);
    OleColor BackOverSecond() const { return m_backOverSecond; }
    void setBackOverSecond(OleColor c);
    OleColor DownColor() const { return m_downColor; }
    void setDownColor(OleColor c);
    OleColor BorderColor() const { return m_borderColor; }
    void setBorderColor(OleColor c);
    OleColor DownColorSecond() const { return m_downColorSecond; }
    void setDownColorSecond(OleColor c);
    int GradientDire() const { return m_gradientDire; }  // 1 left to right, else top to bottom
    void setGradientDire(int dire);

    // ---- methods ----
    void DisableRefresh();  // nothing is painted until Refresh
    void Refresh();
    static OleColor TranslateColor(OleColor colour) { return xpbutton::TranslateColor(colour); }
    void Hover();    // the hover look, without the hover watch
    void UnHover();  // the normal look again

    // ---- what the host offers ----
    void setDesignTime(bool on) { m_designTime = on; }
    bool DesignTime() const { return m_designTime; }
    void setDisplayAsDefault(bool on);
    bool DisplayAsDefault() const { return m_displayAsDefault; }

    // ---- persisted properties ----
    void InitProperties();  // the values of a new instance (Caption: objectName)
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // ---- painting ----
    // Paints the face in state 0 (up, hover look while hovering) or 2 (down). Without force an
    // unchanged state and caption paint nothing.
    void DrawButton(int state, bool force);
    const QImage& FaceImage() const { return m_face; }
    int PaintCount() const { return m_paints; }  // completed face paints
    int LastState() const { return m_lastState; }
    bool Hovering() const { return m_hovering; }
    bool HasFocus() const { return m_hasFocus; }
    bool hoverWatchActive() const { return m_overTimer.isActive(); }
    const xpbutton::SchemeColors& Colors() const { return m_c; }
    xpbutton::Edges CaptionRect() const { return m_place.rect; }
    xpbutton::Edges CaptionRectDown() const { return m_place.rectDown; }
    QRect PictureRect() const { return m_pictureRect; }
    xpbutton::Edges FocusRect() const { return m_focusRect; }
    QString AccessKey() const { return m_accessKey; }
    const QImage& Background() const { return m_background; }  // the captured background (style 11)
    QSize sizeHint() const noexcept override { return {127, 30}; }

signals:
    void Click();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short& Shift);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseOver();
    void MOUSEOUT();
    // The persisted state changed (key of the property).
    void propertyChanged(const QString& key);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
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
    // False when the host deleted the button in its handler.
    bool Notify(const char* key);
    void Repaint() { DrawButton(m_lastState, true); }
    void RepaintNormal() { DrawButton(0, true); }
    void ResizeHandling();
    void PressHandling(short button, short shift, float x, float y);
    void ClickHandling();
    void WatchTick();
    bool IsCursorOver() const;
    void LoadSchemeColors();
    void MeasurePicture();
    void LayoutCaption();
    void SetAccessKey();
    void CaptureBackground();
    void ApplyMousePointer();

    // face painting (xp_button_face.cpp)
    void PaintFace(int state);
    void DrawUp(xpbutton::Canvas& c, int h);
    void DrawDown(xpbutton::Canvas& c);
    void DrawDisabled(xpbutton::Canvas& c);
    void DrawFocus(xpbutton::Canvas& c);
    void DrawCaption(int mode);
    void DrawCaptionEffect(const xpbutton::Edges& r);
    void DrawText(const xpbutton::Edges& r, OleColor colour, int flags);
    void DrawPicture(int mode);
    void DrawPictureEffect(int offset, const QPixmap& picture);
    void Blend(int x, int y, const QPixmap& picture, OleColor fill, bool darkOnly, bool greyscale, bool blend);
    OleColor S(OleColor c, int n) const { return xpbutton::ShiftColor(c, n, false, m_softBevel); }
    OleColor Sb(OleColor c, int n) const { return xpbutton::ShiftColor(c, n, true, m_softBevel); }

    // stored state
    int m_buttonType = 0;
    int m_colorScheme = 0;
    int m_picturePosition = 0;
    int m_effect = 0;
    int m_clientW = 0, m_clientH = 0;
    OleColor m_backColor = 0, m_backOver = 0, m_foreColor = 0, m_foreOver = 0, m_maskColor = 0;
    bool m_useMaskColor = false, m_useGreyscale = false;
    bool m_hand = false;
    QPixmap m_pictureNormal, m_pictureOver;
    QImage m_background;
    QString m_caption;
    xpbutton::CaptionPlace m_place;
    xpbutton::Edges m_focusRect;
    QRect m_pictureRect;
    short m_lastButton = 0;
    short m_lastKey = 0;
    bool m_enabled = false;
    bool m_softBevel = false;
    bool m_hasFocus = false;
    bool m_showFocusRect = false;
    xpbutton::SchemeColors m_c;
    int m_lastState = 0;
    QString m_lastCaption;
    bool m_shown = true;
    bool m_hovering = false;
    bool m_capturingBackground = false;
    int m_lastCaptionMode = 0;
    bool m_checkBoxBehaviour = false, m_value = false;
    short m_imageIndex = 0;
    int m_gradientDire = 0;
    OleColor m_downColorSecond = 0, m_backColorSecond = 0, m_backOverSecond = 0, m_downColor = 0, m_borderColor = 0;
    short m_mousePointer = 0;
    QPixmap m_mouseIcon;

    bool m_designTime = false;
    bool m_displayAsDefault = false;
    bool m_reading = false;
    bool m_clickArmed = false;  // a left press waits for its release over the button
    QString m_accessKey;
    int m_shortcut = 0;
    QTimer m_overTimer;
    QImage m_face;
    int m_paints = 0;
};
