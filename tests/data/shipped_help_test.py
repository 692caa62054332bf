#!/usr/bin/env python3
"""The staged help page has an anchor per area and speaks as the windows
do."""
import os
import sys
import unittest

INSTALL = sys.argv[1]


class ShippedHelpTest(unittest.TestCase):
    def test_help_page_anchors(self):
        with open(os.path.join(INSTALL, "index.htm"), "rb") as f:
            page = f.read().decode("cp1252")
        for anchor in ("home", "cards", "tax", "transfer"):
            self.assertIn('id="%s"' % anchor, page)
        self.assertIn("<title>", page)

    def test_help_page_speaks_as_the_windows_do(self):
        # The card buttons by their captions; no delete road (none is
        # offered); "All memory" said to do nothing, as it does, and shown
        # disabled.
        with open(os.path.join(INSTALL, "index.htm"), "rb") as f:
            page = f.read().decode("cp1252")
        self.assertIn("<b>Prev</b> (F6)", page)
        self.assertIn("<b>Next</b> (F5)", page)
        self.assertNotIn("&lt;&lt;", page)
        self.assertNotIn("deleted on", page)
        self.assertIn("<b>All memory</b> is shown greyed out: it has no action", page)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
