#!/usr/bin/env python3
"""The skip check of the test script (tools/skipped_tests.py) over a ctest log of GoogleTest
programs: a skip passes only when its test is allowed with the reason it gives."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "skipped_tests.py")

LOG = """\
1/3 Testing: ui_common_test_x11_boxes
1/3 Test: ui_common_test_x11_boxes
Output:
----------------------------------------------------------
[ RUN      ] X11Boxes.Shows
/src/tests/ui/common/test_x11_boxes.cpp:40: Skipped
needs the xcb platform
[  SKIPPED ] X11Boxes.Shows (0 ms)
[ RUN      ] X11Boxes.Answers
[       OK ] X11Boxes.Answers (3 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] X11Boxes.Shows
<end of output>
2/3 Test: app_test_settings_file
Output:
----------------------------------------------------------
[ RUN      ] SettingsFile.AFailedWriteKeepsTheOldFile
/src/tests/app/test_settings_file.cpp:235: Skipped
file permissions do not bind
the super-user

[  SKIPPED ] SettingsFile.AFailedWriteKeepsTheOldFile (0 ms)
<end of output>
3/3 Test: data_test_database
Output:
----------------------------------------------------------
[ RUN      ] DatabaseTest.Opens
[       OK ] DatabaseTest.Opens (1 ms)
<end of output>
"""


def run(log, *allowed):
    with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
        f.write(log)
    try:
        return subprocess.run([sys.executable, SCRIPT, f.name, *allowed], capture_output=True, text=True)
    finally:
        os.unlink(f.name)


class SkipCheck(unittest.TestCase):
    def test_a_skip_not_allowed_fails_the_run_and_is_named_with_its_reason(self):
        r = run(LOG, "X11Boxes.*|needs the xcb platform")
        self.assertEqual(r.returncode, 1)
        self.assertIn("skipped (allowed): X11Boxes.Shows in ui_common_test_x11_boxes: needs the xcb platform",
                      r.stdout)
        self.assertIn("skipped (NOT ALLOWED): SettingsFile.AFailedWriteKeepsTheOldFile in app_test_settings_file: "
                      "file permissions do not bind the super-user", r.stdout)

    def test_the_allowed_test_must_give_the_allowed_reason(self):
        r = run(LOG, "X11Boxes.*|needs an X display",
                "SettingsFile.AFailedWriteKeepsTheOldFile|file permissions do not bind the super-user")
        self.assertEqual(r.returncode, 1)
        self.assertIn("skipped (NOT ALLOWED): X11Boxes.Shows", r.stdout)

    def test_every_skip_allowed_or_none_passes(self):
        self.assertEqual(run(LOG, "X11Boxes.Shows|needs the xcb platform",
                             "SettingsFile.*|file permissions do not bind the super-user").returncode, 0)
        self.assertEqual(run(LOG.split("1/3 Test:")[0] + LOG.split("<end of output>\n", 2)[2]).returncode, 0)

    def test_a_missing_log_is_an_error(self):
        self.assertEqual(subprocess.run([sys.executable, SCRIPT, "/nonexistent/LastTest.log"],
                                        capture_output=True).returncode, 2)


if __name__ == "__main__":
    unittest.main()
