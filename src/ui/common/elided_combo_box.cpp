#include "ui/common/elided_combo_box.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "app/qt_edge.h"

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {}

QStyleOptionComboBox ElidedComboBox::LabelOption() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
        opt.currentText = placeholderText();
    }
    if (isEditable() || opt.currentText.isEmpty())
        return opt;
    // The style draws the label one pixel in from either side of the edit field, after the icon
    // and four pixels of air when the item has one.
    int room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!opt.currentIcon.isNull())
        room -= opt.iconSize.width() + 4;
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, qMax(room, 0));
    return opt;
}

QString ElidedComboBox::shownText() const
{
    return isEditable() ? currentText() : LabelOption().currentText;
}

void ElidedComboBox::paintEvent(QPaintEvent*)
try {
    // As QComboBox paints itself, with the label's text elided.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox frame;
    initStyleOption(&frame);
    painter.drawComplexControl(QStyle::CC_ComboBox, frame);
    painter.drawControl(QStyle::CE_ComboBoxLabel, LabelOption());
} catch (...) {
    ReportAtEdge();
}
