"""The C face as ctypes sees it: the records, the callback types, the
functions' prototypes, and finding the library of this interpreter's
architecture."""

import ctypes
import os
import struct
import sys

API_MAJOR = 2

c_char_p_p = ctypes.POINTER(ctypes.c_char_p)


class Config(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("app_id", ctypes.c_char_p),
        ("open_user_id", ctypes.c_char_p),
        ("timestamp", ctypes.c_int32),
        ("nonce", ctypes.c_char_p),
        ("signature", ctypes.c_char_p),
        ("state", ctypes.c_char_p),
        ("launch_timeout_ms", ctypes.c_uint32),
    ]


class KeyCodeEvent(ctypes.Structure):
    _fields_ = [
        ("error_code", ctypes.c_int64),
        ("error_message", ctypes.c_char_p),
        ("key_code", ctypes.c_char_p),
        ("expire_time", ctypes.c_int32),
    ]


KeyCodeFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(KeyCodeEvent))
LaunchedFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p)


class Handlers(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("key_code", KeyCodeFn),
        ("messenger_launched", LaunchedFn),
        ("user", ctypes.c_void_p),
    ]


class ContactsResult(ctypes.Structure):
    _fields_ = [
        ("error_code", ctypes.c_int64),
        ("error_message", ctypes.c_char_p),
        ("contact_count", ctypes.c_int32),
        ("contact_ids", c_char_p_p),
    ]


class PrivilegedContactsRequest(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("window", ctypes.c_size_t),  # uintptr_t
        ("selected_open_user_ids", c_char_p_p),
        ("selected_open_user_id_count", ctypes.c_int32),
        ("selected_tickets", c_char_p_p),
        ("selected_ticket_count", ctypes.c_int32),
    ]


class PrivilegedContactsResult(ctypes.Structure):
    _fields_ = [
        ("error_code", ctypes.c_int64),
        ("error_message", ctypes.c_char_p),
        ("open_user_id_count", ctypes.c_int32),
        ("open_user_ids", c_char_p_p),
        ("selected_ticket", ctypes.c_char_p),
        ("expires_in", ctypes.c_int32),
        ("selected_user_count", ctypes.c_int32),
    ]


class DialTicketResult(ctypes.Structure):
    _fields_ = [
        ("error_code", ctypes.c_int64),
        ("error_message", ctypes.c_char_p),
        ("open_user_id_count", ctypes.c_int32),
        ("open_user_ids", c_char_p_p),
        ("selected_ticket", ctypes.c_char_p),
        ("expires_in", ctypes.c_int32),
    ]


# Every record by its C name, for the layout check.
RECORDS = {
    "kelvo_config": Config,
    "kelvo_key_code_event": KeyCodeEvent,
    "kelvo_handlers": Handlers,
    "kelvo_contacts_result": ContactsResult,
    "kelvo_privileged_contacts_request": PrivilegedContactsRequest,
    "kelvo_privileged_contacts_result": PrivilegedContactsResult,
    "kelvo_dial_ticket_result": DialTicketResult,
}

ContactsFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(ContactsResult))
PrivilegedContactsFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(PrivilegedContactsResult))
DialTicketFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(DialTicketResult))
LogFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p)

_handle = ctypes.c_void_p
_status = ctypes.c_int

_PROTOTYPES = {
    "kelvo_api_version": (ctypes.c_int, []),
    "kelvo_status_text": (ctypes.c_char_p, [ctypes.c_int]),
    "kelvo_result_text": (ctypes.c_char_p, [ctypes.c_int64]),
    "kelvo_client_open": (_status, [ctypes.POINTER(Config), ctypes.POINTER(Handlers), ctypes.POINTER(_handle)]),
    "kelvo_client_request_key_code": (_status, [_handle]),
    "kelvo_client_check_user": (_status, [_handle, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]),
    "kelvo_client_set_session_key": (_status, [_handle, ctypes.c_char_p]),
    "kelvo_client_select_contacts": (_status, [_handle, ContactsFn, ctypes.c_void_p]),
    "kelvo_client_select_privileged_contacts": (
        _status, [_handle, ctypes.POINTER(PrivilegedContactsRequest), PrivilegedContactsFn, ctypes.c_void_p]),
    "kelvo_client_select_user_dial_ticket": (_status, [_handle, ctypes.c_char_p, DialTicketFn, ctypes.c_void_p]),
    "kelvo_client_close": (_status, [_handle]),
}
# Present from a later minor version on; bound only where the library has it.
_OPTIONAL = {
    "kelvo_set_log_handler": (_status, [ctypes.c_int, LogFn, ctypes.c_void_p]),
}


def _default_path():
    env = os.environ.get("KELVO_LIBRARY")
    if env:
        return env
    if sys.platform == "win32":
        arch = "x64" if struct.calcsize("P") == 8 else "x86"
        beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), arch, "kelvo_client.dll")
        return beside if os.path.exists(beside) else "kelvo_client.dll"  # then the search path
    return "libkelvo_client.dylib" if sys.platform == "darwin" else "libkelvo_client.so"


class Library:
    """One loaded client library with its prototypes declared."""

    def __init__(self, path=None):
        self.path = path or _default_path()
        self.dll = ctypes.CDLL(self.path)  # cdecl on every architecture
        for name, (restype, argtypes) in _PROTOTYPES.items():
            function = getattr(self.dll, name)
            function.restype, function.argtypes = restype, argtypes
            setattr(self, name, function)
        self.kelvo_set_log_handler = None
        for name, (restype, argtypes) in _OPTIONAL.items():
            function = getattr(self.dll, name, None)
            if function is not None:
                function.restype, function.argtypes = restype, argtypes
            setattr(self, name, function)
        version = self.kelvo_api_version()
        if version >> 16 != API_MAJOR:
            raise OSError("%s speaks C API %d.%d; this binding needs %d.x"
                          % (self.path, version >> 16, version & 0xFFFF, API_MAJOR))
        self.version = (version >> 16, version & 0xFFFF)


_loaded = None


def load(path=None):
    """The library, loaded once per process; a later call with another path
    is refused, since callbacks and windows belong to the first."""
    global _loaded
    if _loaded is None:
        _loaded = Library(path)
    elif path is not None and os.path.abspath(path) != os.path.abspath(_loaded.path):
        raise OSError("kelvo: %s is loaded already, not %s" % (_loaded.path, path))
    return _loaded


def text(raw):
    return raw.decode("utf-8", "replace") if raw else ""


def strings(array, count):
    return [text(array[i]) for i in range(max(count, 0))] if array else []
