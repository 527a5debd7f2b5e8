#pragma once
// Text shaped once: the lists paint their cells through ListItemDelegate, which keeps, per row and
// column, the text as elided for the column's width in the cell's font, laid out once
// (QStaticText). A repaint of a row already shown draws what is kept; the entry is made again
// only when the cell's text, the column's width, the font or the elide mode changed.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

class ShapedTextCache {
public:
    struct Shaped {
        QStaticText text;  // the elided text, laid out
        int width = 0;     // its advance
        int height = 0;    // the font's line height
        bool plain = true;  // false: the text has line breaks, painted as Qt paints it
    };
    // The text of cell (row, column) elided to `width` pixels in `font`, shaped now only when the
    // cell's entry was made for another text, width, font or mode.
    const Shaped& get(int row, int column, const QString& text, int width, const QFont& font, Qt::TextElideMode mode);
    // Forgets every entry (rows were replaced, inserted or removed).
    void clear() { m_entries.clear(); }
    // How many times a text was elided and laid out since the cache was made.
    int shapes() const { return m_shapes; }
    // Entries kept at most; past it the cache starts again (a long scroll through a big list).
    static constexpr int kMaxEntries = 4096;

private:
    struct Entry {
        QString source;
        int width = -1;
        QFont font;
        Qt::TextElideMode mode = Qt::ElideRight;
        Shaped shaped;
    };
    QHash<quint64, Entry> m_entries;
    int m_shapes = 0;
};

class ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListItemDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Follows the model: rows replaced, inserted, removed or moved forget the kept texts.
    void watch(QAbstractItemModel* model);
    const ShapedTextCache& cache() const { return m_cache; }

private:
    mutable ShapedTextCache m_cache;
};
