"""The messenger client: open, key code, session key, the three selections,
close."""

import ctypes
import dataclasses
import itertools
import logging
import threading
from typing import Callable, List, Optional, Sequence

from . import _log, _native, pump
from .codes import KelvoError, Result, Status

logger = logging.getLogger("kelvo")


@dataclasses.dataclass(frozen=True)
class _Outcome:
    error_code: int
    error_message: str

    @property
    def ok(self):
        return self.error_code == 0

    @property
    def result(self):
        """The code as a Result when it is one of the library's own, else the int."""
        try:
            return Result(self.error_code)
        except ValueError:
            return self.error_code


@dataclasses.dataclass(frozen=True)
class KeyCodeEvent(_Outcome):
    key_code: str
    expire_time: int


@dataclasses.dataclass(frozen=True)
class ContactsResult(_Outcome):
    contact_ids: List[str]


@dataclasses.dataclass(frozen=True)
class PrivilegedContactsResult(_Outcome):
    open_user_ids: List[str]
    selected_ticket: str
    expires_in: int
    selected_user_count: int


@dataclasses.dataclass(frozen=True)
class DialTicketResult(_Outcome):
    open_user_ids: List[str]
    selected_ticket: str
    expires_in: int


# The thunks the library calls are made once, for the whole process: a thunk
# cannot then be collected while the library still holds it, even when a
# client is dropped inside its own callback. `user` is a token naming the
# client or the pending selection.
_clients = {}
_pending = {}
_tokens = itertools.count(1)


def _run_guarded(what, function, *args):
    try:
        function(*args)
    except Exception:  # nothing may unwind into the library
        logger.exception("kelvo: the %s callback raised", what)


def _thunk(kind):
    """A process-wide C callback of type `kind` around a body that reads the
    library's record; the body's own failures stay on this side too."""
    def make(body):
        return kind(lambda *args: _run_guarded(body.__name__, body, *args))
    return make


@_thunk(_native.KeyCodeFn)
def _on_key_code(user, event):
    client = _clients.get(user)
    if client is not None:
        e = event.contents
        client._key_code(KeyCodeEvent(e.error_code, _native.text(e.error_message), _native.text(e.key_code),
                                      e.expire_time))


@_thunk(_native.LaunchedFn)
def _on_launched(user):
    client = _clients.get(user)
    if client is not None and client._on_messenger_launched is not None:
        client._on_messenger_launched()


def _deliver(user, result):
    entry = _pending.pop(user, None)  # exactly once: the entry goes as it is answered
    if entry is not None:
        entry(result)


@_thunk(_native.ContactsFn)
def _on_contacts(user, raw):
    r = raw.contents
    _deliver(user, ContactsResult(r.error_code, _native.text(r.error_message),
                                  _native.strings(r.contact_ids, r.contact_count)))


@_thunk(_native.PrivilegedContactsFn)
def _on_privileged(user, raw):
    r = raw.contents
    _deliver(user, PrivilegedContactsResult(
        r.error_code, _native.text(r.error_message), _native.strings(r.open_user_ids, r.open_user_id_count),
        _native.text(r.selected_ticket), r.expires_in, r.selected_user_count))


@_thunk(_native.DialTicketFn)
def _on_dial_ticket(user, raw):
    r = raw.contents
    _deliver(user, DialTicketResult(r.error_code, _native.text(r.error_message),
                                    _native.strings(r.open_user_ids, r.open_user_id_count),
                                    _native.text(r.selected_ticket), r.expires_in))


def _utf8(value, name):
    if not isinstance(value, str):
        raise TypeError("%s must be a str" % name)
    return value.encode("utf-8")


def _string_array(values):
    encoded = [_utf8(v, "each id") for v in values]
    return (ctypes.c_char_p * max(len(encoded), 1))(*encoded), len(encoded)


class Client:
    """A messenger client on the calling thread, which must pump its window
    messages (the blocking methods and pump_until do).

    on_key_code, when given, receives every key code (key_code() returns it
    too) and may set the session key inside. A context manager: leaving the
    block closes the client, and every pending callback is then called with
    Result.CANCELLED. A client never closed stays open (and referenced) for
    the life of the process."""

    def __init__(self, app_id: str, open_user_id: str, timestamp: int, nonce: str, signature: str,
                 on_key_code: Optional[Callable[[KeyCodeEvent], None]] = None, state: str = "",
                 on_messenger_launched: Optional[Callable[[], None]] = None, launch_timeout_ms: int = 0,
                 library: Optional[str] = None):
        if on_key_code is not None and not callable(on_key_code):
            raise TypeError("on_key_code must be callable")
        self._lib = _native.load(library)
        _log.wire(self._lib)
        self._on_key_code = on_key_code
        self._on_messenger_launched = on_messenger_launched
        self._key_codes = []
        self._token = next(_tokens)
        self._handle = ctypes.c_void_p()
        self._thread = threading.get_ident()
        config = _native.Config(ctypes.sizeof(_native.Config), _utf8(app_id, "app_id"),
                                _utf8(open_user_id, "open_user_id"), timestamp, _utf8(nonce, "nonce"),
                                _utf8(signature, "signature"), _utf8(state, "state"), launch_timeout_ms)
        handlers = _native.Handlers(ctypes.sizeof(_native.Handlers), _on_key_code, _on_launched, self._token)
        _clients[self._token] = self
        status = self._lib.kelvo_client_open(ctypes.byref(config), ctypes.byref(handlers),
                                             ctypes.byref(self._handle))
        if status != Status.OK:
            del _clients[self._token]
            raise KelvoError(status, "kelvo_client_open")

    # ---- context manager ----
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def handle(self):
        """The raw kelvo_client*, as an int."""
        return self._handle.value

    def _check(self, status, call):
        if status != Status.OK:
            raise KelvoError(status, call)

    def _key_code(self, event):
        self._key_codes.append(event)
        if self._on_key_code is not None:
            self._on_key_code(event)

    # ---- the session ----
    def request_key_code(self):
        """Asks the messenger for a key code (starting it if needed); the
        on_key_code handler answers."""
        self._check(self._lib.kelvo_client_request_key_code(self._handle), "kelvo_client_request_key_code")

    def set_session_key(self, session_key: str):
        """The session key your service made of the key code ("" ends the session)."""
        self._check(self._lib.kelvo_client_set_session_key(self._handle, _utf8(session_key, "session_key")),
                    "kelvo_client_set_session_key")

    def check_user(self, open_user_id: str) -> bool:
        matches = ctypes.c_int(0)
        self._check(self._lib.kelvo_client_check_user(self._handle, _utf8(open_user_id, "open_user_id"),
                                                      ctypes.byref(matches)), "kelvo_client_check_user")
        return matches.value != 0

    # ---- selections with a callable ----
    def _select(self, call, name, callback, *args):
        if not callable(callback):
            raise TypeError("callback must be callable")
        token = next(_tokens)
        _pending[token] = callback  # before the call: the answer can come inside it
        status = call(self._handle, *args, token)
        if status != Status.OK:
            _pending.pop(token, None)
            raise KelvoError(status, name)

    def select_contacts(self, callback: Callable[[ContactsResult], None]):
        self._select(self._lib.kelvo_client_select_contacts, "kelvo_client_select_contacts", callback,
                     _on_contacts)

    def select_privileged_contacts(self, callback: Callable[[PrivilegedContactsResult], None], window: int = 0,
                                   selected_open_user_ids: Sequence[str] = (),
                                   selected_tickets: Sequence[str] = ()):
        ids, id_count = _string_array(selected_open_user_ids)
        tickets, ticket_count = _string_array(selected_tickets)
        request = _native.PrivilegedContactsRequest(ctypes.sizeof(_native.PrivilegedContactsRequest), window,
                                                    ids, id_count, tickets, ticket_count)
        self._select(self._lib.kelvo_client_select_privileged_contacts,
                     "kelvo_client_select_privileged_contacts", callback, ctypes.byref(request), _on_privileged)

    def select_user_dial_ticket(self, meeting_id: str, callback: Callable[[DialTicketResult], None]):
        self._select(self._lib.kelvo_client_select_user_dial_ticket, "kelvo_client_select_user_dial_ticket",
                     callback, _utf8(meeting_id, "meeting_id"), _on_dial_ticket)

    # ---- blocking variants, for a script without a message loop ----
    def _wait(self, start, timeout):
        box = []
        start(box.append)
        if not pump.pump_until(lambda: box, timeout):
            raise TimeoutError("kelvo: no answer within %.1f s" % timeout)
        return box[0]

    def key_code(self, timeout: float = 30.0) -> KeyCodeEvent:
        """Requests a key code and pumps until it arrives (on_key_code runs first)."""
        before = len(self._key_codes)
        self.request_key_code()
        if not pump.pump_until(lambda: len(self._key_codes) > before, timeout):
            raise TimeoutError("kelvo: no key code within %.1f s" % timeout)
        return self._key_codes[before]

    def contacts(self, timeout: float = 30.0) -> ContactsResult:
        return self._wait(self.select_contacts, timeout)

    def privileged_contacts(self, window: int = 0, selected_open_user_ids: Sequence[str] = (),
                            selected_tickets: Sequence[str] = (), timeout: float = 30.0) -> PrivilegedContactsResult:
        return self._wait(lambda done: self.select_privileged_contacts(done, window, selected_open_user_ids,
                                                                       selected_tickets), timeout)

    def user_dial_ticket(self, meeting_id: str, timeout: float = 30.0) -> DialTicketResult:
        return self._wait(lambda done: self.select_user_dial_ticket(meeting_id, done), timeout)

    @staticmethod
    def pump_until(done: Callable[[], bool], timeout: float = 10.0) -> bool:
        return pump.pump_until(done, timeout)

    # ---- close ----
    def close(self):
        """Closes the client; pending callbacks hear Result.CANCELLED before
        this returns (inside a callback: once that callback returns). A
        second close does nothing."""
        if self._handle.value is None or _clients.get(self._token) is not self:
            return
        status = self._lib.kelvo_client_close(self._handle)
        # The handler thunks are the process's; only this client's token goes.
        # Inside a callback the deferred close still finds the selections'
        # tokens, which stay until each is answered.
        _clients.pop(self._token, None)
        if status not in (Status.OK, Status.CLOSED):
            raise KelvoError(status, "kelvo_client_close")
