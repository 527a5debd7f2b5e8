#pragma once
// VertScroll: the program's own vertical scroll bar: a flat track over the whole control with
// one draggable thumb whose place is reported as Value, 0 (top) to 100 (bottom of its travel).
// The two arrow elements exist but lie just outside the visible area.
//
// Positions handed to SetValueTops are twips (15 per pixel), positive downwards.
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

class QTimer;
class VertScrollElement;

class VertScroll : public QWidget {
    Q_OBJECT
    Q_PROPERTY(short Value READ Value WRITE StoreValue)

public:
    static constexpr int kPictureCount = 7;

    explicit VertScroll(QWidget* parent = nullptr);
    ~VertScroll() override;

    // Places the thumb at position percent of its travel (values beyond 0..100 stop at the ends),
    // recomputes Value from the thumb's place, then raises Change.
    void SetValue(double position);
    // Moves the thumb by offset twips, keeps it within its travel, recomputes Value, raises Change.
    void SetValueTops(double offset);

    short Value() const { return m_value; }
    // Writing the Value property: stores the number and lays the bar out again (the thumb
    // returns to the top while Value keeps the number); no Change. Moving the thumb to a value
    // is SetValue.
    void StoreValue(short v);

    // Picture0 .. Picture6. Reading gives the picture in use (the built-in one unless another was
    // written); writing a null pixmap brings the built-in picture back.
    QPixmap Picture(int index) const;
    void setPicture(int index, const QPixmap& pm);
    static QPixmap DefaultPicture(int index);

    // Stored design settings: "Value" (left out when 0), "Picture0".."Picture6" (when written).
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& bag);

    // Thumb place and size in twips, as the thumb element holds them (whole pixels).
    int ThumbTop() const;
    int ThumbHeight() const;
    // Lowest top the thumb may take: the control's height minus the thumb's height (twips).
    int Limit() const;
    bool IsDragging() const { return m_drag; }

signals:
    void Change();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class VertScrollElement;
    void RefreshLayout();
    void setThumbTopTwips(double twips);
    // Places the thumb at top twips kept within its travel, recomputes Value, raises Change.
    void placeThumb(double twips);
    short mapValue() const;
    int trackHeight() const;  // twips
    void thumbPressed(double yTwips);
    void thumbReleased();
    void thumbMoved(double yTwips);
    void arrowPressed(int direction);
    void arrowReleased(int direction);
    void onTick();

    short m_value = 0;
    short m_grabOffset = 0;
    bool m_drag = false;
    short m_arrowDirection = 0;
    QPixmap m_slots[kPictureCount];

    QWidget* m_track = nullptr;            // bt2
    VertScrollElement* m_up = nullptr;     // Image1
    VertScrollElement* m_thumb = nullptr;  // Image2
    VertScrollElement* m_down = nullptr;   // Image3
    QTimer* m_timer = nullptr;             // Timer1
};
