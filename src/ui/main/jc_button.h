#pragma once
// JcButton: the flat, rounded toolbar button of the main window (toolbar, mode switch and the
// query panel's filter buttons). It offers what the main window uses of a multistyle button:
// caption, back colour (&HBBGGRR), text colour, enabled state and its click; the hand cursor.
#include <QAbstractButton>
#include <cstdint>

class JcButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit JcButton(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // &HBBGGRR values as the window design stores them.
    uint32_t BackColor() const { return m_backColor; }
    void setBackColor(uint32_t bgr);
    uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(uint32_t bgr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    uint32_t m_backColor = 0xF7E6D5;  // a light blue
    uint32_t m_foreColor = 0x404040;
    bool m_hover = false;
};
