import kelvo
from my_service import session_key_for  # your own service turns a key code into a session key

with kelvo.Client("app-kv", "ou-alice", 1700000000, "nonce-1", "sig-1") as client:
    code = client.key_code()  # starts the messenger if it is not running
    client.set_session_key(session_key_for(code.key_code))
    picked = client.privileged_contacts(window=0, selected_open_user_ids=["ou-bob"])  # window: your main window
    if not picked.ok:
        raise SystemExit("selection failed: %d %s" % (picked.error_code, picked.error_message))
    print(picked.open_user_ids, picked.selected_ticket)
