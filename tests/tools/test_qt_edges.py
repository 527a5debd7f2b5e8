#!/usr/bin/env python3
"""tools/qt_edges.py on small trees: an override of a Qt virtual or a callable handed to Qt that
does not end its exceptions at its edge is reported; the guarded forms, Qt's own functions and
our signals are not. The virtuals come from a folder of Qt headers (a small one made here, and
Qt's own where it is installed)."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "qt_edges.py")

# Qt's headers as the tool reads them: the virtuals of a few classes, declared as Qt declares them.
QT_HEADERS = {
    "QtCore/qobject.h": """class Q_CORE_EXPORT QObject {
public:
    virtual ~QObject();
    virtual bool event(QEvent *event);
    virtual bool eventFilter(QObject *watched, QEvent *event);
};
""",
    "QtCore/qtranslator.h": """class Q_CORE_EXPORT QTranslator : public QObject {
public:
    virtual QString translate(const char *context, const char *sourceText,
                              const char *disambiguation = nullptr, int n = -1) const;
    virtual bool isEmpty() const;
};
""",
    "QtCore/qsortfilterproxymodel.h": """class QSortFilterProxyModel {
protected:
    virtual bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const;
};
""",
    "QtWidgets/qwidget.h": """class Q_WIDGETS_EXPORT QWidget : public QObject {
public:
    virtual QSize sizeHint() const;
protected:
    virtual void paintEvent(QPaintEvent *event);
};
""",
    "QtWidgets/qstyle.h": """class QStyle {
public:
    virtual void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p,
                               const QWidget *w = nullptr) const = 0;
};
""",
    "QtWidgets/qtreeview.h": """class QTreeView {
protected:
    virtual void drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const;
};
""",
}

HEADER = """class Box : public QWidget {
    Q_OBJECT
signals:
    void Clicked();
protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QSize sizeHint() const noexcept override { return {1, 2}; }
    void Tick();
};
"""

GUARDED = """#include "box.h"
void Box::paintEvent(QPaintEvent* e)
try {
    Paint();
} catch (...) {
    ReportAtEdge();
}
bool Box::eventFilter(QObject* o, QEvent* e)
try {
    return Filter(o, e);
} catch (...) {
    ReportAtEdge();
    return {};
}
void Box::Tick() {}
void Make(Box* b, QTimer* t)
{
    connect(t, &QTimer::timeout, b, Guarded([b] { b->Tick(); }));
    connect(t, &QTimer::timeout, b, Guarded(b, &Box::Tick));
    connect(t, &QTimer::timeout, b, &QWidget::close);
    connect(t, &QTimer::timeout, b, &Box::Clicked);
    QTimer::singleShot(0, b, Guarded([] {}));
    disconnect(t, &QTimer::timeout, b, &Box::Tick);
    // connect(t, &QTimer::timeout, b, [] {});
    const char* text = "connect(t, &QTimer::timeout, b, [] {})";
}
"""


def run(cpp, header=HEADER, qt_headers=QT_HEADERS):
    """The tool's exit code and report on a tree of box.h and box.cpp; with qt_headers None, on
    Qt's own headers."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src", "ui"))
        with open(os.path.join(root, "src", "ui", "box.h"), "w") as f:
            f.write(header)
        with open(os.path.join(root, "src", "ui", "box.cpp"), "w") as f:
            f.write(cpp)
        command = [sys.executable, TOOL, "--root", root]
        if qt_headers is not None:
            for path, text in qt_headers.items():
                os.makedirs(os.path.join(root, "qt", os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, "qt", path), "w") as f:
                    f.write(text)
            command += ["--qt-include", os.path.join(root, "qt")]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stdout

# An override of each kind, unguarded, for the header's and the source's additions.
MORE_HEADER = """class Lines final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override;
};
class Tree : public QTreeView {
protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
};
class Filter : public QSortFilterProxyModel {
protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
};
class Texts : public QTranslator {
public:
    QString translate(const char* c, const char* s, const char* d, int n) const override;
    bool isEmpty() const noexcept override { return false; }
};
class QueryBox : public QObject {
public:
    void Tick();
};
// An interface of ours whose virtual shares its name with one of Qt's: not Qt's to call.
class Format {
public:
    virtual bool event(int) = 0;
};
class RowFormat final : public Format {
public:
    bool event(int) override { return Parse(); }
};
"""
GUARDED_MORE = """
void Lines::drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const
try {
    Draw();
} catch (...) {
    ReportAtEdge();
}
void Tree::drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const
try {
    Draw();
} catch (const Failure&) {
    Note();
} catch (...) {
    ReportAtEdge();
}
bool Filter::filterAcceptsRow(int row, const QModelIndex& parent) const
try {
    return Accept(row);
} catch (...) {
    ReportAtEdge();
    return {};
}
QString Texts::translate(const char* c, const char* s, const char* d, int n) const
try {
    return Look(c, s);
} catch (...) {
    ReportAtEdge();
    return {};
}
void QueryBox::Tick() {}
void Start(QueryBox* q, QTimer* t)
{
    connect(t, &QTimer::timeout, q, Guarded(q, &QueryBox::Tick));
}
"""


class Edges(unittest.TestCase):
    def test_the_guarded_forms_pass(self):
        code, out = run(GUARDED)
        self.assertEqual((code, out), (0, ""))

    def test_more_guarded_forms_pass(self):
        code, out = run(GUARDED + GUARDED_MORE, HEADER + MORE_HEADER)
        self.assertEqual((code, out), (0, ""))

    def test_the_holes_are_reported(self):
        header, cpp = HEADER + MORE_HEADER, GUARDED + GUARDED_MORE
        unguarded = "try {\n    Draw();\n} catch (...) {\n    ReportAtEdge();\n}"
        cases = {
            "an override written final": (header.replace("paintEvent(QPaintEvent* e) override", "paintEvent(QPaintEvent* e) final"),
                                          cpp.replace("paintEvent(QPaintEvent* e)\ntry {", "paintEvent(QPaintEvent* e)\n{")
                                          .replace("    Paint();\n} catch (...) {\n    ReportAtEdge();\n}", "    Paint();\n}"),
                                          "Box::paintEvent"),
            "an override written Q_DECL_OVERRIDE": (header.replace("QObject* o, QEvent* e) override", "QObject* o, QEvent* e) Q_DECL_OVERRIDE"),
                                                    cpp.replace("try {\n    return Filter(o, e);\n} catch (...) {\n    ReportAtEdge();\n    return {};\n}",
                                                                "{\n    return Filter(o, e);\n}"),
                                                    "Box::eventFilter"),
            "a catch that rethrows after reporting": (header, cpp.replace("ReportAtEdge();\n    return {};\n}\nQString", "ReportAtEdge();\n    throw;\n}\nQString"),
                                                      "Filter::filterAcceptsRow"),
            "an earlier catch that throws": (header, cpp.replace("    Note();", "    throw Other();"), "Tree::drawRow"),
            "a catch that reports before it goes on": (header, cpp.replace("ReportAtEdge();\n    return {};\n}\nQString", "ReportAtEdge();\n    Retry();\n    return {};\n}\nQString"),
                                                      "Filter::filterAcceptsRow"),
            "a style's drawPrimitive": (header, cpp.replace(unguarded, "{\n    Draw();\n}", 1), "Lines::drawPrimitive"),
            "a view's drawRow": (header, cpp.replace("try {\n    Draw();\n} catch (const Failure&) {\n    Note();\n} catch (...) {\n    ReportAtEdge();\n}",
                                                     "{\n    Draw();\n}"), "Tree::drawRow"),
            "a proxy's filterAcceptsRow": (header, cpp.replace("try {\n    return Accept(row);\n} catch (...) {\n    ReportAtEdge();\n    return {};\n}",
                                                               "{\n    return Accept(row);\n}"), "Filter::filterAcceptsRow"),
            "a translator's translate": (header, cpp.replace("try {\n    return Look(c, s);\n} catch (...) {\n    ReportAtEdge();\n    return {};\n}",
                                                             "{\n    return Look(c, s);\n}"), "Texts::translate"),
            "a slot of ours whose class begins with Q": (header, cpp.replace("Guarded(q, &QueryBox::Tick)", "&QueryBox::Tick"), "not Guarded"),
        }
        for name, (h, c, what) in cases.items():
            with self.subTest(name):
                code, out = run(c, h)
                self.assertEqual(code, 1, out)
                self.assertIn(what, out)
                self.assertEqual(len(out.splitlines()), 1, out)

    @unittest.skipUnless(os.path.isdir("/usr/include/x86_64-linux-gnu/qt6/QtWidgets"), "Qt's headers are not installed here")
    def test_the_virtuals_come_from_qts_own_headers(self):
        header = HEADER + MORE_HEADER
        cpp = (GUARDED + GUARDED_MORE).replace("try {\n    Draw();\n} catch (...) {\n    ReportAtEdge();\n}", "{\n    Draw();\n}", 1)
        code, out = run(cpp, header, qt_headers=None)
        self.assertEqual(code, 1, out)
        self.assertEqual(out.splitlines(), [out.splitlines()[0]])
        self.assertIn("Lines::drawPrimitive", out)

    def test_without_qts_headers_it_says_so(self):
        code, out = run(GUARDED, qt_headers={"QtCore/empty.h": "// nothing\n"})
        self.assertEqual(code, 2)

    def test_each_unguarded_form_is_reported(self):
        cases = {
            "an override without the try": (GUARDED.replace("paintEvent(QPaintEvent* e)\ntry {", "paintEvent(QPaintEvent* e)\n{")
                                             .replace("    Paint();\n} catch (...) {\n    ReportAtEdge();\n}", "    Paint();\n}"),
                                             "Box::paintEvent"),
            "a catch that reports nothing": (GUARDED.replace("ReportAtEdge();\n    return {};", "return {};"), "Box::eventFilter"),
            "a lambda": (GUARDED.replace("Guarded([b] { b->Tick(); })", "[b] { b->Tick(); }"), "not Guarded"),
            "a member function of ours": (GUARDED.replace("Guarded(b, &Box::Tick)", "&Box::Tick"), "not Guarded"),
            "a timer's lambda": (GUARDED.replace("Guarded([] {})", "[] {}"), "not Guarded"),
        }
        for name, (cpp, what) in cases.items():
            with self.subTest(name):
                code, out = run(cpp)
                self.assertEqual(code, 1, out)
                self.assertIn(what, out)
                self.assertEqual(len(out.splitlines()), 1, out)


if __name__ == "__main__":
    unittest.main()
