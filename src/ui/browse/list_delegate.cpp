/*
 * Paints a list cell in two steps: the style draws background, selection and focus, then a
 * prepared text goes on top. paint takes the cell's text from the model through the style option,
 * asks the cache for its laid-out form, and hands cells without text, with an icon or with line
 * breaks to Qt's own painting. The cache checks an entry against the current text, width, font and
 * mode at each use; watch adds the clearing when rows move or are replaced.
 */
#include "ui/browse/list_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "app/qt_edge.h"
#include "ui/common/painter_saved.h"

const ShapedTextCache::Shaped& ShapedTextCache::get(int row, int column, const QString& text, int width,
                                                    const QFont& font, Qt::TextElideMode mode)
{
    // The row sits above the 16 bits of the column: row 3, column 2 gives 3 * 65536 + 2 = 196610.
    const quint64 key = (quint64(quint32(row)) << 16) | quint64(quint16(column));
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->width == width && it->mode == mode && it->source == text && it->font == font)
        return it->shaped;
    if (it == m_entries.end()) {
        // Clearing or inserting ends the life of references returned earlier, so a caller must
        // finish with one Shaped before asking for the next.
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        it = m_entries.insert(key, Entry());
    }
    ++m_shapes;
    Entry& e = it.value();
    e.source = text;
    e.width = width;
    e.font = font;
    e.mode = mode;
    e.shaped = Shaped();
    static const QString kBreaks = QStringLiteral("\n\r\u2028");
    for (QChar c : kBreaks)
        if (text.contains(c)) {
            // The entry is kept with this mark, so the next repaint of the same text returns above
            // without searching for breaks again.
            e.shaped.plain = false;
            return e.shaped;
        }
    const QFontMetrics metrics(font);
    const QString elided = metrics.elidedText(text, mode, width);
    e.shaped.text.setText(elided);
    e.shaped.text.setTextFormat(Qt::PlainText);
    e.shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
    e.shaped.text.prepare(QTransform(), font);
    e.shaped.width = metrics.horizontalAdvance(elided);
    e.shaped.height = metrics.height();
    return e.shaped;
}

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ListItemDelegate::watch(QAbstractItemModel* model)
{
    // dataChanged needs no connection here: a changed text fails the comparison in get and is
    // shaped again.
    auto forget = [this] { m_cache.clear(); };
    connect(model, &QAbstractItemModel::modelReset, this, Guarded(forget));
    connect(model, &QAbstractItemModel::rowsInserted, this, Guarded(forget));
    connect(model, &QAbstractItemModel::rowsRemoved, this, Guarded(forget));
    connect(model, &QAbstractItemModel::rowsMoved, this, Guarded(forget));
    connect(model, &QAbstractItemModel::layoutChanged, this, Guarded(forget));
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
try {
    if (option.rect.width() <= 0)
        return;  // a column kept at width 0 shows nothing and asks the model for nothing
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // An icon beside a text: laid out as Qt lays it out (no list shows one).
    if (text.isEmpty() || (opt.features & QStyleOptionViewItem::HasDecoration)) {
        // The base class gets the untouched option because it fills in a copy from the index
        // itself.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a focus margin of 2 the inset is 3 on each side, so a cell 100 wide leaves 94 for the
    // text, and the text is elided to that.
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const ShapedTextCache::Shaped& shaped =
        m_cache.get(index.row(), index.column(), text, textRect.width(), opt.font, opt.textElideMode);
    if (!shaped.plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background, selection and focus as the style draws them, then the kept text in the colour
    // the style would give it.
    opt.text.clear();
    // Without this flag and the text, the style draws no text of its own under the kept one.
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const PainterSaved saved(painter);
    painter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    // Intersecting keeps the clip the view has already set, and text taller than the row stays out
    // of its neighbours.
    painter->setClipRect(textRect, Qt::IntersectClip);
    const QSize size(shaped.width, shaped.height);
    const QRect place = QStyle::alignedRect(opt.direction, opt.displayAlignment, size, textRect);
    painter->drawStaticText(place.topLeft(), shaped.text);
} catch (...) {
    ReportAtEdge();
}
