#!/usr/bin/env python3
"""include-edges --allowed over a small tree of its own: an include across
the line fails, by a relative path as much as through an include folder, and
so does the repository root taken as an include folder."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv[1]
ALLOWED = "ui -> platform\nsales -> core\nsales -> ui\n"


class IncludeEdgesTest(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self._tmp.name)
        for path, text in {
            "core/include/core/base.h": "#pragma once\n",
            "transfer/core/include/transfer/openform.h": "#pragma once\n",
            "ui/form/form.h": '#include "plat/ini.h"\n',
            "platform/include/plat/ini.h": "#pragma once\n",
            "allowed.txt": ALLOWED,
        }.items():
            self.write(path, text)

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_tool(self, source, text, dirs):
        """Compiles `source` (holding `text`) with the include folders `dirs`."""
        self.write(source, text)
        self.write("ui/form/form.cpp", '#include "form.h"\n')
        db = [{"directory": self.root, "file": source, "arguments": ["g++"] + ["-I" + d for d in dirs] + ["-c", source]},
              {"directory": self.root, "file": "ui/form/form.cpp",
               "arguments": ["g++", "-I" + os.path.join(self.root, "platform/include"), "-c", "ui/form/form.cpp"]}]
        self.write("compile_commands.json", json.dumps(db))
        return subprocess.run([TOOL, "--root", self.root, "--db", os.path.join(self.root, "compile_commands.json"),
                               "--allowed", os.path.join(self.root, "allowed.txt")],
                              capture_output=True, text=True, timeout=60)

    def test_edges_against_the_list(self):
        core = os.path.join(self.root, "core/include")
        transfer = os.path.join(self.root, "transfer/core/include")
        cases = [
            # (name, source, text, include folders, refused edge or None)
            ("allowed through an include folder", "sales/ui/src/a.cpp", '#include "core/base.h"\n', [core], None),
            ("across by a relative path", "sales/ui/src/a.cpp",
             '#include "../../../transfer/core/include/transfer/openform.h"\n', [core], "sales -> transfer"),
            ("across through an include folder", "sales/ui/src/a.cpp", '#include <transfer/openform.h>\n',
             [transfer], "sales -> transfer"),
            ("below the line, upwards", "platform/src/ini.cpp", '#include "../../ui/form/form.h"\n', [],
             "platform -> ui"),
            ("tests may reach anything", "tests/sales/a_test.cpp",
             '#include "../../transfer/core/include/transfer/openform.h"\n', [], None),
        ]
        for name, source, text, dirs, refused in cases:
            with self.subTest(name):
                r = self.run_tool(source, text, dirs)
                if refused is None:
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stderr, "")
                else:
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn("  " + refused + "\n", r.stderr)
                    self.assertIn(source + " includes ", r.stderr)
                    self.assertIn(refused + "  (1)\n", r.stdout)
                os.remove(os.path.join(self.root, source))

    def test_repository_root_as_an_include_folder(self):
        for d in [self.root, self.root + "/sales/..", os.path.dirname(self.root)]:
            with self.subTest(d):
                r = self.run_tool("sales/ui/src/a.cpp", '#include "core/include/core/base.h"\n', [d])
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn("compiled with the repository root", r.stderr)
                self.assertIn("  sales/ui/src/a.cpp\n", r.stderr)

    def test_a_broken_list_is_named(self):
        self.write("allowed.txt", "sales core\n")
        r = self.run_tool("sales/ui/src/a.cpp", "\n", [])
        self.assertEqual(r.returncode, 1)
        self.assertIn('allowed.txt:1: not an edge "a -> b"', r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
