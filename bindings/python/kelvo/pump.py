"""A message pump for a script that has none: answers and every callback
arrive while the thread that opened the client dispatches its window
messages."""

import ctypes
import sys
import time

from . import _native


class _Msg(ctypes.Structure):
    _fields_ = [
        ("hwnd", ctypes.c_void_p),
        ("message", ctypes.c_uint),
        ("wParam", ctypes.c_size_t),
        ("lParam", ctypes.c_ssize_t),
        ("time", ctypes.c_uint32),
        ("pt_x", ctypes.c_int32),
        ("pt_y", ctypes.c_int32),
        ("lPrivate", ctypes.c_uint32),
    ]


_PM_REMOVE = 1
_QS_ALLINPUT = 0x04FF
_MOST_AT_ONCE = 1000
_functions = None


def _window_system():
    """user32 on Windows; elsewhere the in-process window system the client
    library itself imports, found through its handle."""
    global _functions
    if _functions is None:
        if sys.platform == "win32":
            source = ctypes.WinDLL("user32")
        else:
            source = _native.load().dll
        peek, translate, dispatch = source.PeekMessageW, source.TranslateMessage, source.DispatchMessageW
        peek.restype, peek.argtypes = ctypes.c_int, [ctypes.POINTER(_Msg), ctypes.c_void_p, ctypes.c_uint,
                                                     ctypes.c_uint, ctypes.c_uint]
        translate.restype, translate.argtypes = ctypes.c_int, [ctypes.POINTER(_Msg)]
        dispatch.restype, dispatch.argtypes = ctypes.c_ssize_t, [ctypes.POINTER(_Msg)]
        wait = getattr(source, "MsgWaitForMultipleObjects", None)
        if wait is not None:
            wait.restype, wait.argtypes = ctypes.c_uint32, [ctypes.c_uint32, ctypes.c_void_p, ctypes.c_int,
                                                            ctypes.c_uint32, ctypes.c_uint32]
        _functions = (peek, translate, dispatch, wait)
    return _functions


def pump_pending():
    """Dispatches what is queued for this thread now; returns how many."""
    peek, translate, dispatch, _ = _window_system()
    message = _Msg()
    count = 0
    while count < _MOST_AT_ONCE and peek(ctypes.byref(message), None, 0, 0, _PM_REMOVE):
        translate(ctypes.byref(message))
        dispatch(ctypes.byref(message))
        count += 1
    return count


def _idle(seconds):
    wait = _window_system()[3]
    if wait is not None:
        wait(0, None, 0, max(1, int(seconds * 1000)), _QS_ALLINPUT)
    else:
        time.sleep(seconds)


def pump_until(done, timeout=10.0):
    """Dispatches until done() holds or `timeout` seconds pass; returns done()."""
    deadline = time.monotonic() + timeout
    while not done():
        if time.monotonic() >= deadline:
            return False
        if pump_pending() == 0 and not done():
            _idle(0.001)
    return True


def pump_for(seconds):
    """Dispatches whatever comes for `seconds`."""
    pump_until(lambda: False, seconds)
