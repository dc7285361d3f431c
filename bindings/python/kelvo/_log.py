"""The library's log lines into Python's logging, where the loaded library
offers a log handler."""

import logging

from . import _native

logger = logging.getLogger("kelvo")

# The library's levels, lowest first.
_LEVELS = (logging.DEBUG, logging.INFO, logging.WARNING, logging.ERROR)


def _python_level(level):
    return _LEVELS[min(max(level, 0), len(_LEVELS) - 1)]


@_native.LogFn
def _on_line(_user, level, line):
    try:
        logger.log(_python_level(level), "%s", _native.text(line))
    except Exception:  # nothing may unwind into the library
        pass


def wire(library):
    """Sends the library's lines to the "kelvo" logger; False where the
    library has no log handler. The library's lines are redacted already."""
    if library.kelvo_set_log_handler is None:
        return False
    min_level = next((i for i, value in enumerate(_LEVELS) if logger.isEnabledFor(value)), len(_LEVELS) - 1)
    library.kelvo_set_log_handler(min_level, _on_line, None)
    return True
