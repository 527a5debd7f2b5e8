#pragma once
// Making the controls of a window laid out in twips: each gets its objectName and its place, a
// rectangle in twips of its parent.
#include <QLabel>
#include <QRect>
#include <QString>

#include "app/twips.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/elided_combo_box.h"

namespace qvui {

template <typename W>
W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <typename W>
W* Placed(W* w, const char* name, const QRect& twips)
{
    Named(w, name)->setGeometry(TwipsRectToPixels(twips));
    return w;
}

inline QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    return Placed(new QLabel(caption, parent), name, twips);
}

// A drop-down of a window: a current text longer than its box is shown elided with "…".
inline ElidedComboBox* NewComboBox(QWidget* parent, const char* name, const QRect& twips)
{
    return Placed(new ElidedComboBox(parent), name, twips);
}

inline XPCmdButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* button = new XPCmdButton(QString::fromLatin1(name), parent);
    button->setCaption(caption);
    button->setGeometry(TwipsRectToPixels(twips));
    return button;
}

}  // namespace qvui
