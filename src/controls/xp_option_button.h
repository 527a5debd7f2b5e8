#pragma once
// XPRadioButton: an option button drawn from pictures, a 13 x 13 round glyph with a caption
// beside it. A click first raises Click (the values are still the old ones), then sets every
// option button of the same window to False, this one included, and this one to True; the
// whole window is one group, whatever frame or panel holds its option buttons. Setting Value
// changes this control only and raises nothing. The tooltip of ToolTipCaption shows over the
// caption only.
#include <QVariantMap>

#include "controls/xp_check_box.h"

class XPRadioButton : public XPSkinToggle {
    Q_OBJECT
public:
    explicit XPRadioButton(QWidget* parent = nullptr);
    // A new instance named name: objectName and Caption are name.
    XPRadioButton(const QString& name, QWidget* parent);

    bool Value() const { return m_value; }
    void setValue(bool value);
    QString ToolTipCaption() const { return m_toolTip; }
    void setToolTipCaption(const QString& text);

    // ---- persisted properties ("Value", "Caption", "Enabled", "Font", "BackColor",
    // "ForeColor", "ToolTipCaption") ----
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;  // values equal to their default are left out

    static LayoutTwips LayoutFor(int heightTwips, int captionHeightTwips);

protected:
    bool event(QEvent* e) override;
    int PictureFor(int look) const override;
    void ClickAction() override;
    void WatchOutside() override;

private:
    // The option button's round glyph (240 twips) and caption placing, for the control and LayoutFor.
    static constexpr Shape kShape{240, -10, false, true};

    bool m_value = false;
    QString m_toolTip;
};
