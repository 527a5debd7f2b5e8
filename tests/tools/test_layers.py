#!/usr/bin/env python3
"""tools/layers.py on small trees: a forward declaration of a higher library's type is reported as
an include of its header would be, and the declarations that are no climb are not."""
import os
import subprocess
import sys
import tempfile
import unittest

LAYERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layers.py")

CMAKE = {
    "low": "add_library(qv_low STATIC low.cpp)\ntarget_link_libraries(qv_low PUBLIC Qt6::Core)\n",
    "high": "add_library(qv_high STATIC high.cpp)\ntarget_link_libraries(qv_high PUBLIC qv_low)\n",
}


def run(files):
    """Writes the two-library tree with `files` (path under src/ -> text) and runs the tool."""
    with tempfile.TemporaryDirectory() as root:
        tree = {"low/low.cpp": "", "high/high.cpp": "", "low/low.h": "class Low {\n};\n",
                "high/high.h": "#include \"low/low.h\"\nclass High : public Low {\n};\nstruct Point {\n    int x;\n};\n"}
        tree.update(files)
        for folder, text in CMAKE.items():
            os.makedirs(os.path.join(root, "src", folder), exist_ok=True)
            with open(os.path.join(root, "src", folder, "CMakeLists.txt"), "w") as f:
                f.write(text)
        for path, text in tree.items():
            with open(os.path.join(root, "src", path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, LAYERS, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class DeclarationClimbs(unittest.TestCase):
    def test_a_low_header_naming_a_high_type_fails(self):
        for declaration in ("class High;", "struct Point;", "namespace qv {\nclass High;\n}"):
            with self.subTest(declaration=declaration):
                code, out = run({"low/low.h": declaration + "\nclass Low {\n};\n"})
                self.assertEqual(code, 1, out)
                self.assertIn("Declaration climbs (", out)
                self.assertIn("src/low/low.h:", out)
                self.assertIn("-> high/high.h", out)

    def test_declarations_that_climb_nothing_pass(self):
        cases = {
            "a type of the layer below": {"high/high.cpp": "class Low;\n"},
            "a type of Qt": {"low/low.h": "class QWidget;\nclass Low {\n};\n"},
            "a nested type of the file's own class": {"low/low.h": "class Low {\n    struct High;\n};\n"},
            "a friend": {"low/low.h": "class Low {\n    friend class High;\n};\n"},
            "a comment": {"low/low.h": "// class High;\nclass Low {\n};\n"},
        }
        for name, files in cases.items():
            with self.subTest(name):
                code, out = run(files)
                self.assertEqual(code, 0, out)
                self.assertIn("Declaration climbs (forward declarations", out)
                self.assertNotIn("declares", out)


if __name__ == "__main__":
    unittest.main()
