"""Every record's size and member offsets as the binding declares them
(ctypes.sizeof, Structure.member.offset) against the C compiler's, as
printed by record_layout."""

import ctypes
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.environ["KELVO_PYTHON_PACKAGE_DIR"])

from kelvo import _native  # noqa: E402


def c_layout():
    printed = subprocess.run([os.environ["KELVO_RECORD_LAYOUT"]], check=True, capture_output=True, text=True).stdout
    lines = [line.split() for line in printed.splitlines() if line.strip()]
    return {(name, kind): int(value) for name, kind, value in lines}


def binding_layout():
    layout = {}
    for name, record in _native.RECORDS.items():
        layout[(name, "size")] = ctypes.sizeof(record)
        for member, _ in record._fields_:
            layout[("%s.%s" % (name, member), "offset")] = getattr(record, member).offset
    return layout


class LayoutTest(unittest.TestCase):
    def test_every_record_is_laid_out_as_the_c_compiler_does(self):
        expected, actual = c_layout(), binding_layout()
        self.assertGreater(len(expected), 40, "the printer lists every record and member")
        differences = ["%s %s: C %s, ctypes %s" % (name, kind, expected.get((name, kind), "-"),
                                                   actual.get((name, kind), "-"))
                       for name, kind in sorted(set(expected) | set(actual))
                       if expected.get((name, kind)) != actual.get((name, kind))]
        self.assertEqual(differences, [], "\n" + "\n".join(differences))


if __name__ == "__main__":
    unittest.main(verbosity=2)
