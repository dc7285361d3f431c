"""Python binding of kelvo_sdk's C face (ctypes, standard library only).

    import kelvo
    with kelvo.Client("app-id", "open-user-id", ts, "nonce", "signature", on_key_code=...) as client:
        ...

The library is the one of this interpreter's architecture: $KELVO_LIBRARY,
else x64/ or x86/kelvo_client.dll beside this package, else the search path.
"""

from ._native import load
from .client import (Client, ContactsResult, DialTicketResult, KeyCodeEvent, PrivilegedContactsResult)
from .codes import KelvoError, Result, Status
from .pump import pump_for, pump_pending, pump_until

__all__ = [
    "Client", "ContactsResult", "DialTicketResult", "KelvoError", "KeyCodeEvent", "PrivilegedContactsResult",
    "Result", "Status", "load", "pump_for", "pump_pending", "pump_until",
]
