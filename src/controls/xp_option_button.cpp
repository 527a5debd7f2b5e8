/*
 * Adds the round glyph, the caption tooltip and the one-per-window choice to the shared toggle
 * base. The base calls back through PictureFor, ClickAction and WatchOutside. A click passes
 * through host code several times, once for Click and once for each value notice, so QPointers
 * guard the steps between.
 */
#include "controls/xp_option_button.h"

#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>

#include "app/qt_edge.h"
#include "controls/skin_strips.h"

XPRadioButton::XPRadioButton(QWidget* parent) : XPSkinToggle(RadioButtonPictures(), kShape, parent)
{
    // During the base constructor a virtual call would not yet reach this class's PictureFor, so
    // the normal picture is set up here.
    DrawNormal();
    InitProperties();
}

XPRadioButton::XPRadioButton(const QString& name, QWidget* parent) : XPRadioButton(parent)
{
    setObjectName(name);
    setCaption(name);
}

XPSkinToggle::LayoutTwips XPRadioButton::LayoutFor(int heightTwips, int captionHeightTwips)
{
    return Layout(heightTwips, captionHeightTwips, kShape);
}

int XPRadioButton::PictureFor(int look) const
{
    // Pictures for the set value start at 4: look 2 gives 2 when unset and 6 when set.
    return 4 * (m_value ? 1 : 0) + look;
}

void XPRadioButton::setValue(bool value)
{
    m_value = value;
    DrawNormal();
    emit propertyChanged(QStringLiteral("Value"));
}

void XPRadioButton::setToolTipCaption(const QString& text)
{
    m_toolTip = text;
    emit propertyChanged(QStringLiteral("ToolTipCaption"));
}

bool XPRadioButton::event(QEvent* e)
try {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QRect caption = captionRect();
        if (!m_toolTip.isEmpty() && caption.contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_toolTip, this, caption);
        else
            QToolTip::hideText();
        // The request is consumed even without a text, so it does not go on to the parent's
        // tooltip.
        return true;
    }
    return XPSkinToggle::event(e);
} catch (...) {
    ReportAtEdge();
    return {};
}

void XPRadioButton::ClickAction()
{
    QPointer<XPRadioButton> self(this);
    emit Click();  // the host still sees the old values
    if (!self)
        return;
    // The group is this window's option buttons: findChildren also walks into the windows
    // parented to this one (its dialogs), whose option buttons are groups of their own.
    QWidget* host = window();
    // A value notice may delete buttons further down the list; their entries then turn null and
    // are skipped.
    QList<QPointer<XPRadioButton>> group;
    // findChildren returns descendants only, so an option button that is itself the window is
    // added separately.
    if (auto* top = qobject_cast<XPRadioButton*>(host))
        group.append(top);
    for (XPRadioButton* other : host->findChildren<XPRadioButton*>())
        if (other->window() == host)
            group.append(other);
    for (const QPointer<XPRadioButton>& other : group) {
        // The clicked button is cleared too, so it raises two Value notices, first for false and
        // then for true.
        if (other)
            other->setValue(false);
    }
    if (!self)
        return;
    setValue(true);
    if (self)
        DrawNormal();
}

void XPRadioButton::WatchOutside()
{
    StopWatch();
    QPointer<XPRadioButton> self(this);
    emit MOUSEOUT();
    if (self)
        DrawNormal();
}

void XPRadioButton::InitProperties()
{
    InitCommon();
    setValue(false);
    setFont(QFont());  // the host's font
    setBackColor(0x8000000F);
    setForeColor(0);
}

void XPRadioButton::ReadProperties(const QVariantMap& bag)
{
    setValue(bag.value(QStringLiteral("Value"), false).toBool());
    ReadCommon(bag);
    // The text is stored directly, so reading it raises no ToolTipCaption notice.
    m_toolTip = bag.value(QStringLiteral("ToolTipCaption")).toString();
}

QVariantMap XPRadioButton::WriteProperties() const
{
    QVariantMap bag;
    WriteCommon(bag);
    if (m_value)
        bag.insert(QStringLiteral("Value"), true);
    if (!m_toolTip.isEmpty())
        bag.insert(QStringLiteral("ToolTipCaption"), m_toolTip);
    return bag;
}
