"""Test cases that work on copies of files in a scratch folder of their own."""
import os
import shutil
import tempfile
import unittest


def scratch_folder():
    """A new folder under $KV_TEST_TMP (made when missing), else under the system's temp."""
    base = os.environ.get("KV_TEST_TMP") or None
    if base:
        os.makedirs(base, exist_ok=True)
    return tempfile.mkdtemp(dir=base)


class ScratchCopyTest(unittest.TestCase):
    """self.dir holds copies of scratch_files() for each test and goes afterwards."""

    def scratch_files(self):
        return []

    def setUp(self):
        self.dir = scratch_folder()
        for path in self.scratch_files():
            shutil.copy(path, self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def edit(self, name, old, new):
        """Replaces the first `old` in the copy `name` (bytes); `old` must be there."""
        path = os.path.join(self.dir, name)
        with open(path, "rb") as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "wb") as f:
            f.write(text.replace(old, new, 1))
