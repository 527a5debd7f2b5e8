#pragma once
// A painter's state saved for a scope and restored when the scope ends, also when it ends in an
// exception on its way to its edge (app/qt_edge.h): a state left saved is the next painting's
// ("QPainter::end: Painter ended with 1 saved states"), with the pen, the clip and the font of the
// one that failed.
#include <QPainter>

class PainterSaved {
public:
    explicit PainterSaved(QPainter* painter) : m_painter(painter) { m_painter->save(); }
    ~PainterSaved() { m_painter->restore(); }
    PainterSaved(const PainterSaved&) = delete;
    PainterSaved& operator=(const PainterSaved&) = delete;

private:
    QPainter* m_painter;
};
