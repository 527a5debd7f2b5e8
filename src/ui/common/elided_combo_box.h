#pragma once
// A drop-down whose closed box shows a current text too long for it cut after a whole character
// and ended with "…", in the room its style leaves beside the arrow (and the item's icon), where a
// plain one clips the text through a glyph. An editable one shows its line edit as usual.
#include <QComboBox>

class QStyleOptionComboBox;

class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);
    // The text the closed box draws: the current text (the placeholder while nothing is chosen),
    // elided to its room.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The option the box is drawn with, its text the one it shows.
    QStyleOptionComboBox LabelOption() const;
};
