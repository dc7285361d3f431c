"""Runs the binding's example as a user would, against a messenger that is
not running yet: the example's key code request starts it through the
"kelvo" scheme. Checks what the example prints."""

import contextlib
import io
import os
import runpy
import sys

sys.path.insert(0, os.environ["KELVO_PYTHON_PACKAGE_DIR"])
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from sim_peer import SimPeer  # noqa: E402

peer = SimPeer()
peer.reset()
assert not peer.running()
assert peer.register_scheme(launch=True)

printed = io.StringIO()
with contextlib.redirect_stdout(printed):
    runpy.run_path(sys.argv[1], run_name="__main__")
sys.stdout.write(printed.getvalue())

expected = "['ou-alice', 'ou-bob', 'ou-carol'] tk-sim-0001\n"
if printed.getvalue() != expected:
    sys.exit("the example printed %r, not %r" % (printed.getvalue(), expected))
if not peer.running():
    sys.exit("the example did not start the messenger")
if peer.window_count() != 2:
    sys.exit("left %d windows; only the messenger's two should remain" % peer.window_count())
peer.reset()
