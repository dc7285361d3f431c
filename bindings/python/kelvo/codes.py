"""Statuses (was a call taken) and the library's own result codes (what
became of it), each carrying the library's text."""

import enum

from . import _native


class Status(enum.IntEnum):
    OK = 0
    NULL_HANDLE = 1
    UNKNOWN_HANDLE = 2
    CLOSED = 3
    NULL_ARGUMENT = 4
    INVALID_ARGUMENT = 5
    IN_CALLBACK = 6
    WRONG_THREAD = 7
    NOT_READY = 8
    INTERNAL = 9
    NO_WINDOW = 10

    @property
    def text(self):
        return _native.text(_native.load().kelvo_status_text(int(self)))


class Result(enum.IntEnum):
    """Codes the library itself puts into an error_code; every other code is
    the messenger's, passed through."""
    OK = 0
    IPC_MISSING = 4
    NO_SESSION = 630001  # also: an answer with nothing readable in it
    NO_OPEN_USER_ID = 630004
    LAUNCH_FAILED = 630005
    MESSENGER_GONE = 630006
    REPLACED = 630007
    CANCELLED = 630008
    LAUNCH_TIMEOUT = 630009

    @property
    def text(self):
        return _native.text(_native.load().kelvo_result_text(int(self)))


def status_of(raw):
    try:
        return Status(raw)
    except ValueError:  # a later minor version's status
        return raw


class KelvoError(Exception):
    """A call the library did not take."""

    def __init__(self, status, call):
        self.status = status_of(status)
        text = _native.text(_native.load().kelvo_status_text(int(status)))
        super().__init__("%s: %s (%d)" % (call, text, int(status)))
