#!/usr/bin/env python3
"""tools/qt_edges.py on small trees: an override of a Qt virtual or a callable handed to Qt that
does not end its exceptions at its edge is reported; the guarded forms, Qt's own functions and
our signals are not."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "qt_edges.py")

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


def run(cpp):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src", "ui"))
        with open(os.path.join(root, "src", "ui", "box.h"), "w") as f:
            f.write(HEADER)
        with open(os.path.join(root, "src", "ui", "box.cpp"), "w") as f:
            f.write(cpp)
        done = subprocess.run([sys.executable, TOOL, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class Edges(unittest.TestCase):
    def test_the_guarded_forms_pass(self):
        code, out = run(GUARDED)
        self.assertEqual((code, out), (0, ""))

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
