#include "window_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocument>
#include <QtMath>
#include <cstdlib>
#include <optional>

#include "controls/dialog_frame.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/elided_combo_box.h"
#include "ui/common/limited_edit.h"

namespace qvtest {

namespace {

// Where a control draws its text and where the text must stay, in the control's pixels.
struct TextPlace {
    QString text;
    QRect drawn;  // the text's extent as the control lays it out
    QRect room;   // what the control gives it (its box less its margins and indicator)
};

// The lines of a text box are font-high, but the glyphs leave some of that height empty above and
// below (and a face that lacks a glyph borrows it from another face with other heights): what
// counts is where the glyphs' pixels fall. The text is drawn as the control lays it out, into a
// picture with room around it, and the extent of its pixels is returned in the control's pixels.
QRect Ink(const QRect& drawn, const QString& text, const QFont& font, int flags = 0)
{
    constexpr int kAir = 32;
    QImage image(drawn.size() + QSize(2 * kAir, 2 * kAir), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(kAir, kAir), drawn.size()), Qt::AlignLeft | Qt::AlignTop | flags, text);
    }
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(row[x]) > 200)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QRect(drawn.topLeft(), QSize(0, 0));
    return QRect(left, top, right - left + 1, bottom - top + 1).translated(drawn.topLeft() - QPoint(kAir, kAir));
}

// The dialog skin's border: two pixels of edge and one of air inside it.
constexpr int kSkinBorder = 3;

QString Name(const QWidget* w)
{
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QString Size(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

bool IsRichLabel(const QLabel* label)
{
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

std::optional<TextPlace> LabelText(const QLabel* label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    QRect room = label->contentsRect();
    const int m = label->margin();
    room.adjust(m, m, -m, -m);
    const QFontMetrics fm(label->font());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    QSize need;
    if (IsRichLabel(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        if (label->wordWrap())
            doc.setTextWidth(room.width());
        need = QSize(qCeil(label->wordWrap() ? doc.size().width() : doc.idealWidth()), qCeil(doc.size().height()));
        return TextPlace{label->text(), QStyle::alignedRect(label->layoutDirection(), align, need, room), room};
    }
    {
        int flags = int(align) | Qt::TextExpandTabs;
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        const QRect bounds(0, 0, label->wordWrap() ? room.width() : 100000, 100000);
        need = fm.boundingRect(bounds, flags, label->text()).size();
    }
    // Laid out inside the margins; drawn unclipped up to the label's edges.
    return TextPlace{label->text(),
                     Ink(QStyle::alignedRect(label->layoutDirection(), align, need, room), label->text(), label->font(),
                         label->wordWrap() ? int(Qt::TextWordWrap) : 0),
                     label->rect()};
}

std::optional<TextPlace> ButtonText(const QWidget* w)
{
    if (auto* b = qobject_cast<const XPCmdButton*>(w)) {
        if (b->Caption().isEmpty())
            return std::nullopt;
        return TextPlace{b->Caption(), Ink(b->labelRect(), b->Caption(), b->font(), Qt::TextShowMnemonic), b->rect()};
    }
    if (auto* t = qobject_cast<const XPSkinToggle*>(w)) {
        if (t->Caption().isEmpty())
            return std::nullopt;
        const QRect glyph = t->glyphRect();
        return TextPlace{t->Caption(), Ink(t->captionRect(), t->Caption(), t->font(), Qt::TextShowMnemonic),
                         t->rect().adjusted(glyph.right() + 1, 0, 0, 0)};
    }
    if (auto* x = qobject_cast<const XButton*>(w)) {
        if (x->Caption().isEmpty())
            return std::nullopt;
        const QFontMetrics fm(x->font());
        const QSize need(fm.horizontalAdvance(x->Caption()), fm.height());
        return TextPlace{x->Caption(),
                         Ink(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, need, x->rect()), x->Caption(),
                             x->font()),
                         x->rect()};
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return std::nullopt;
        const QFontMetrics fm(b->font());
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        QSize need(fm.horizontalAdvance(shown), fm.height());
        QRect room = b->rect();
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const bool check = qobject_cast<const QCheckBox*>(b);
            room = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                              &opt, b);
            return TextPlace{
                b->text(),
                Ink(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, need, room), shown, b->font()),
                room};
        }
        if (auto* push = qobject_cast<const QPushButton*>(b); push && push->isFlat() == false) {
            const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            room = room.adjusted(margin / 2, 0, -margin / 2, 0);
        }
        if (!b->icon().isNull())
            room.setLeft(room.left() + b->iconSize().width() + 4);
        return TextPlace{b->text(), Ink(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, need, room), shown, b->font()),
                         room};
    }
    return std::nullopt;
}

// The text a box shows as QLineEdit lays it out: inside the style's contents rectangle less the
// text margins, two pixels of air at either side, vertically centred on a line at least one font
// height tall. The whole text must be there; a box that scrolls its text shows only part of it.
// The program's read-only box without the focus shows a long text elided to that line.
std::optional<TextPlace> LineEditText(const QLineEdit* edit)
{
    const auto* limited = qobject_cast<const LimitedLineEdit*>(edit);
    const QString shown = limited ? limited->shownText() : edit->displayText();
    if (shown.isEmpty())
        return std::nullopt;
    constexpr int kAirX = 2;  // QLineEdit's horizontal margin
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->rect();
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        panel.state |= QStyle::State_ReadOnly;
    QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    r = r.marginsRemoved(edit->textMargins());
    const QFontMetrics fm(edit->font());
    const int lineHeight = qMax(fm.boundingRect(shown).height(), fm.height());
    const int top = r.y() + (r.height() - lineHeight + 1) / 2;
    const QRect line(r.x() + kAirX, top, r.width() - 2 * kAirX, lineHeight);
    const QSize need(fm.horizontalAdvance(shown), lineHeight);
    const QRect drawn = QStyle::alignedRect(edit->layoutDirection(), edit->alignment() & Qt::AlignHorizontal_Mask, need,
                                            QRect(line.left(), top, qMax(line.width(), need.width()), lineHeight));
    return TextPlace{shown, Ink(drawn, shown, edit->font()), QRect(line.left(), r.top(), line.width(), r.height())};
}

// A drop-down's current text: a closed list draws it into the style's edit field, clipped there,
// one pixel in from either side (a plain one the whole text, one of the program's the text elided
// to that room); an editable one shows it in its line edit over that field.
std::optional<TextPlace> ComboText(const QComboBox* combo)
{
    const auto* elided = qobject_cast<const ElidedComboBox*>(combo);
    const QString text = elided ? elided->shownText() : combo->currentText();
    if (text.isEmpty())
        return std::nullopt;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = text;
    opt.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    if (const QLineEdit* edit = combo->lineEdit()) {
        std::optional<TextPlace> t = LineEditText(edit);
        if (t) {
            t->drawn.translate(edit->pos());
            t->room.translate(edit->pos());
        }
        return t;
    }
    const QFontMetrics fm(combo->font());
    const QRect inner = field.adjusted(1, 0, -1, 0);
    const QSize need(fm.horizontalAdvance(text), fm.height());
    const QRect drawn =
        QStyle::alignedRect(combo->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, need,
                            QRect(inner.topLeft(), QSize(qMax(inner.width(), need.width()), inner.height())));
    return TextPlace{text, Ink(drawn, text, combo->font()), field};
}

std::optional<TextPlace> TextOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return LabelText(label);
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return ComboText(combo);
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return LineEditText(edit);
    if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return std::nullopt;
        const QFontMetrics fm(box->font());
        const QSize need(fm.horizontalAdvance(box->title()) + fm.horizontalAdvance(QLatin1Char(' ')), fm.height());
        return TextPlace{box->title(), QRect(QPoint(8, 0), need), box->rect()};
    }
    return ButtonText(w);
}

// A control whose children are its own inner parts, not controls of the window.
bool IsLeaf(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QScrollBar*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const XPCmdButton*>(w) || qobject_cast<const XPSkinToggle*>(w) ||
           qobject_cast<const XButton*>(w);
}

// What a control paints of its box, in its parent's pixels: a label without a background of its
// own paints only its text or picture; any other control its whole box.
QRect Painted(const QWidget* w)
{
    auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->autoFillBackground() || label->frameShape() != QFrame::NoFrame)
        return w->geometry();
    if (!label->pixmap().isNull()) {
        const QRect room = label->contentsRect();
        const QSize size = label->hasScaledContents() ? room.size() : label->pixmap().deviceIndependentSize().toSize();
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room)
            .intersected(label->rect())
            .translated(label->pos());
    }
    const std::optional<TextPlace> t = LabelText(label);
    return t ? t->drawn.intersected(label->rect()).translated(label->pos()) : QRect();
}

bool Shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && !w->isWindow() && w->width() > 0 && w->height() > 0;
}

QList<QWidget*> ShownChildren(const QWidget* parent, const QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (Shown(c, window))
            out << c;
    return out;
}

bool Allowed(const std::vector<AllowedOverlap>& allowed, const QString& window, const QString& a, const QString& b)
{
    for (const AllowedOverlap& x : allowed) {
        const QString w = QString::fromLatin1(x.window);
        if (w != QLatin1String("*") && w != window)
            continue;
        const QString f = QString::fromLatin1(x.first), s = QString::fromLatin1(x.second);
        if ((f == a && s == b) || (f == b && s == a))
            return true;
    }
    return false;
}

void TextFaults(const QWidget* w, const QWidget* window, QStringList& faults)
{
    const std::optional<TextPlace> t = TextOf(w);
    if (!t)
        return;
    const QString where = Name(window) + QLatin1Char('/') + Name(w) + QStringLiteral(" \"") + t->text +
                          QStringLiteral("\" (") + w->font().family() + QLatin1Char(' ') +
                          QString::number(w->font().pointSizeF()) + QStringLiteral("pt)");
    if (!t->room.contains(t->drawn)) {
        faults << where + QStringLiteral(": text at (%1,%2) %3, the control gives %4 at (%5,%6) of %7")
                              .arg(t->drawn.left())
                              .arg(t->drawn.top())
                              .arg(Size(t->drawn.size()), Size(t->room.size()))
                              .arg(t->room.left())
                              .arg(t->room.top())
                              .arg(Size(w->size()));
        return;
    }
    // The parents cut what lies outside them.
    QRect text = t->drawn;
    for (const QWidget* c = w; c != window && c->parentWidget(); c = c->parentWidget()) {
        text.translate(c->pos());
        const QWidget* parent = c->parentWidget();
        if (!parent->rect().contains(text)) {
            faults << where + QStringLiteral(": text at (%1,%2) %3 runs past %4 (%5)")
                                  .arg(text.left())
                                  .arg(text.top())
                                  .arg(Size(text.size()), Name(parent), Size(parent->size()));
            return;
        }
        if (parent == window)
            break;
    }
    // In a window with the dialog frame, the skin's border is no place for text.
    if (DialogFrame::Of(window) && w->objectName() != QLatin1String("lblTitle")) {
        const QRect body = window->rect().adjusted(kSkinBorder, 0, -kSkinBorder, -kSkinBorder);
        if (!body.contains(text))
            faults << where + QStringLiteral(": text at (%1,%2) %3 lies on the frame's border (body %4)")
                                  .arg(text.left())
                                  .arg(text.top())
                                  .arg(Size(text.size()), Size(body.size()));
    }
}

void Walk(const QWidget* parent, const QWidget* window, const std::vector<AllowedOverlap>& allowed,
          QStringList& faults)
{
    const QList<QWidget*> children = ShownChildren(parent, window);
    for (int i = 0; i < children.size(); ++i) {
        TextFaults(children[i], window, faults);
        for (int j = i + 1; j < children.size(); ++j) {
            const QRect common = Painted(children[i]).intersected(Painted(children[j]));
            if (common.isEmpty())
                continue;
            const QString a = Name(children[i]), b = Name(children[j]);
            if (Allowed(allowed, Name(window), a, b))
                continue;
            faults << Name(window) + QStringLiteral(": %1 and %2 overlap by %3 at (%4,%5) in %6")
                                         .arg(a, b, Size(common.size()))
                                         .arg(common.left())
                                         .arg(common.top())
                                         .arg(Name(parent));
        }
        if (!IsLeaf(children[i]))
            Walk(children[i], window, allowed, faults);
    }
}

}  // namespace

QStringList FitFaults(QWidget* window, const std::vector<AllowedOverlap>& allowed)
{
    QStringList faults;
    Walk(window, window, allowed, faults);
    return faults;
}

// The changed rows of the caption's columns must leave as much room above as below them, but for
// one pixel of rounding.
QStringList CheckBoxLookFaults(QWidget* window)
{
    QStringList faults;
    for (XPSkinToggle* t : window->findChildren<XPSkinToggle*>()) {
        if (!t->isVisibleTo(window) || t->Caption().isEmpty())
            continue;
        const QRect at(t->mapTo(window, QPoint(0, 0)), t->size());
        const QImage with = window->grab(at).toImage();
        t->hide();
        const QImage without = window->grab(at).toImage();
        t->show();
        const QRect glyph = t->glyphRect();
        const QRect caption = t->captionRect();
        int stray = 0, inkTop = t->height(), inkBottom = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y) || glyph.contains(x, y))
                    continue;
                if (x >= caption.left() && x <= caption.right()) {
                    inkTop = qMin(inkTop, y);
                    inkBottom = qMax(inkBottom, y);
                } else {
                    ++stray;
                }
            }
        const QString where = window->objectName() + QLatin1Char('/') + t->objectName();
        if (stray > 0)
            faults << where +
                          QStringLiteral(": %1 pixels beside its box and caption differ from the window's").arg(stray);
        else if (inkBottom >= 0 && std::abs(inkTop - (t->height() - 1 - inkBottom)) > 1)
            faults << where + QStringLiteral(": caption rows %1..%2 of %3").arg(inkTop).arg(inkBottom).arg(t->height());
    }
    return faults;
}

// The box a label names: the nearest box that starts at most a few characters right of the label's
// text and spans its line's middle.
QStringList LabelRowFaults(QWidget* window)
{
    QStringList faults;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!Shown(label, window) || label->wordWrap() || IsRichLabel(label))
            continue;
        if (label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // The label's line of text as it lays it out (a box lays out its own line centred on its
        // height): the glyphs of both stand level when the lines do.
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        const QRect text = QStyle::alignedRect(label->layoutDirection(), QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                               QSize(fm.horizontalAdvance(label->text()), fm.height()), room)
                               .translated(label->pos());
        const int reach = 3 * fm.height();
        const QWidget* box = nullptr;
        for (QWidget* sibling : ShownChildren(label->parentWidget(), window)) {
            if (!qobject_cast<QLineEdit*>(sibling) && !qobject_cast<QComboBox*>(sibling) &&
                !qobject_cast<QAbstractSpinBox*>(sibling))
                continue;
            const QRect g = sibling->geometry();
            const int middle = text.center().y();
            if (g.left() < text.right() || g.left() - text.right() > reach || g.top() > middle || g.bottom() < middle)
                continue;
            if (!box || g.left() < box->x())
                box = sibling;
        }
        if (!box)
            continue;
        // In half pixels: the line's middle row against the box's.
        const int lineMiddle = text.top() + text.bottom();
        const int boxMiddle = box->geometry().top() + box->geometry().bottom();
        if (std::abs(lineMiddle - boxMiddle) > 2)
            faults << Name(window) + QLatin1Char('/') + Name(label) + QStringLiteral(" \"") + label->text() +
                          QStringLiteral("\": its line's middle %1 px below %2's").arg((lineMiddle - boxMiddle) / 2.0).arg(Name(box));
    }
    return faults;
}

QStringList TextFitFaults(QWidget* control)
{
    QStringList faults;
    TextFaults(control, control->parentWidget() ? control->window() : control, faults);
    return faults;
}

}  // namespace qvtest
