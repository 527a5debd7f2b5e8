#pragma once
// XPCheckBox: the check box of the program's windows, a 13 x 13 box picture cut from the
// check-box strip with a caption beside it. Values 0 unchecked, 1 checked, 2 mixed, each with
// the looks normal, hover, pressed and disabled. A click cycles the value (1 -> 0, 0 -> 1,
// 2 -> 0), redraws, then raises Click; setting Value raises nothing. The keyboard never changes
// the value. A 10 ms hover watch, running from creation, notices when the cursor has left.
//
// XPSkinToggle holds what the check box and the skinned option button (XPRadioButton) share:
// caption and colours, the routing of pointer input from the glyph and the caption, the key
// events and the hover watch.
#include <QPixmap>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class PictureClip;

class XPSkinToggle : public QWidget {
    Q_OBJECT
public:
    bool Enabled() const { return isEnabled(); }  // set with QWidget::setEnabled
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QFont Font() const { return font(); }              // set with QWidget::setFont
    // OLE colour &H00BBGGRR or &H800000nn. The default, the system's button face (&H8000000F),
    // paints no background: the control shows its window's.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 ole);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 ole);

    // ---- looks and geometry, for hosts and tests ----
    int shownPicture() const { return m_shown; }  // the picture (cell) the glyph shows now
    QRect glyphRect() const;
    QRect captionRect() const;  // the caption's line, its glyphs centred in the control's height
    bool hoverWatchActive() const { return m_watch.isActive(); }
    QSize sizeHint() const override;

    // Positions in twips of the glyph's top and the caption's top and left for a control
    // heightTwips high with a caption captionHeightTwips high.
    struct LayoutTwips {
        int glyphTop;
        int captionTop;
        int captionLeft;
    };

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
    struct Shape {
        int glyphTwips;          // side of the glyph element
        int captionShiftTwips;   // added to the centred caption top
        bool captionCentred;     // the caption's lines centred (else left-aligned)
        bool glyphMoveAtCorner;  // a move over the glyph reports the glyph's corner
    };
    XPSkinToggle(const PictureClip& pictures, Shape shape, QWidget* parent);
    static LayoutTwips Layout(int heightTwips, int captionHeightTwips, const Shape& shape);

    // The picture for a look (0 normal, 1 hover, 2 pressed, 3 disabled) of the current value,
    // or -1 when the value selects none (the glyph keeps its picture).
    virtual int PictureFor(int look) const = 0;
    virtual void ClickAction() = 0;   // a click has happened
    virtual void WatchOutside() = 0;  // the hover watch found the cursor outside
    void DrawNormal();
    void DrawDisabled();
    void ShowPicture(int index);
    void StopWatch() { m_watch.stop(); }

    // Persisted keys the two controls share.
    void ReadCommon(const QVariantMap& bag);
    void WriteCommon(QVariantMap& bag) const;
    void InitCommon();

    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    enum class Element {
        Surface,
        Glyph,
        Caption
    };
    // The rows of the caption's glyphs within its line: the first and how many (0: no glyphs).
    struct CaptionInk {
        int top = 0;
        int rows = 0;
    };
    CaptionInk InkOfCaption() const;
    Element HitElement(QPointF p) const;
    QPointF EventPoint(QPointF p, bool move) const;
    bool Inside(QPointF p) const;
    void WatchTick();
    void ApplyColours();

    const PictureClip& m_pictures;
    Shape m_shape;
    QTimer m_watch;
    int m_shown = -1;
    QString m_caption;
    quint32 m_backColor = 0;
    quint32 m_foreColor = 0;
    mutable QString m_inkKey;  // the caption and font m_ink was measured for
    mutable CaptionInk m_ink;
    bool m_clickArmed = false;  // a left or right press on the control waits for its release
};

class XPCheckBox : public XPSkinToggle {
    Q_OBJECT
public:
    explicit XPCheckBox(QWidget* parent = nullptr);
    // A new instance named name: objectName and Caption are name.
    XPCheckBox(const QString& name, QWidget* parent);

    int Value() const { return m_value; }
    void setValue(int value);  // any number is kept; only 0, 1 and 2 select a picture
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int code);  // 0 default, 99 the MouseIcon picture; a code that is no pointer shape is ignored
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap& picture);

    // ---- persisted properties ("Value", "Caption", "Enabled", "Font", "BackColor",
    // "ForeColor", "MPTR", "MICON") ----
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;  // values equal to their default are left out, except MPTR and MICON

    static LayoutTwips LayoutFor(int heightTwips, int captionHeightTwips);

protected:
    int PictureFor(int look) const override;
    void ClickAction() override;
    void WatchOutside() override;

private:
    // The check box's 13 x 13 box (195 twips) and caption placing, for the control and LayoutFor.
    static constexpr Shape kShape{195, -20, true, false};

    int m_value = 0;
    int m_mousePointer = 0;
    QPixmap m_mouseIcon;
};
