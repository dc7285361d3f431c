"""The binding's whole flow against the simulated messenger, in this
process: key code, session key, the three selections, the launch path, a
cancelled pick, close with a selection pending, and every status a bad
handle gets."""

import ctypes
import logging
import os
import sys
import threading
import unittest

sys.path.insert(0, os.environ["KELVO_PYTHON_PACKAGE_DIR"])

import kelvo  # noqa: E402
from kelvo import _log, _native  # noqa: E402
from sim_peer import SimPeer  # noqa: E402

PEER = SimPeer()
IDENTITY = dict(app_id="app-kv", open_user_id="ou-alice", timestamp=1700000000, nonce="nonce-1",
                signature="sig-1")
EVERYONE = ["ou-alice", "ou-bob", "ou-carol"]


class Fixture(unittest.TestCase):
    def setUp(self):
        PEER.reset()
        self.assertTrue(PEER.start())
        self.key_codes = []
        self.launches = 0
        self.client = kelvo.Client(on_key_code=self.key_codes.append, on_messenger_launched=self._launched,
                                   **IDENTITY)

    def tearDown(self):
        self.client.close()
        PEER.reset()

    def _launched(self):
        self.launches += 1

    def open_session(self):
        event = self.client.key_code(timeout=10)
        self.assertEqual(event.error_code, 0)
        self.client.set_session_key(PEER.session_key_for(event.key_code))


class FlowTest(Fixture):
    def test_the_loaded_library_speaks_version_2(self):
        self.assertEqual(kelvo.load().version[0], 2)

    def test_key_code_is_the_messengers_and_the_user_check_follows_the_config(self):
        with self.assertRaises(kelvo.KelvoError) as refused:
            self.client.check_user("ou-alice")
        self.assertIs(refused.exception.status, kelvo.Status.NOT_READY)
        event = self.client.key_code(timeout=10)
        self.assertEqual(self.key_codes, [event], "the handler saw the same event")
        self.assertIsInstance(event, kelvo.KeyCodeEvent)
        self.assertEqual((event.error_code, event.error_message), (0, ""))
        self.assertEqual(event.key_code, PEER.key_code_for("app-kv", "ou-alice"))
        self.assertEqual(event.expire_time, 300)
        self.assertTrue(self.client.check_user("ou-alice"))
        self.assertFalse(self.client.check_user("OU-ALICE"))

    def test_the_three_selections_with_callables(self):
        PEER.apply("ticket tk-python")
        PEER.apply("expires-in 600")
        self.open_session()
        got = []
        self.client.select_contacts(got.append)
        self.client.select_privileged_contacts(got.append, window=0x10ABC, selected_open_user_ids=["ou-bob"],
                                               selected_tickets=["tk-earlier"])
        self.client.select_user_dial_ticket("meeting-42", got.append)
        self.assertTrue(kelvo.pump_until(lambda: len(got) == 3, 10))
        by_type = {type(r): r for r in got}
        self.assertEqual(by_type[kelvo.ContactsResult],
                         kelvo.ContactsResult(0, "", ["c-1001", "c-1002", "c-1003"]))
        self.assertEqual(by_type[kelvo.PrivilegedContactsResult],
                         kelvo.PrivilegedContactsResult(0, "", EVERYONE, "tk-python", 600, 3))
        self.assertEqual(by_type[kelvo.DialTicketResult], kelvo.DialTicketResult(0, "", EVERYONE, "tk-python", 600))
        kelvo.pump_for(0.05)
        self.assertEqual(len(got), 3, "each callback ran once")

    def test_the_blocking_selections_pump_until_the_answer(self):
        self.open_session()
        self.assertEqual(self.client.contacts(timeout=10).contact_ids, ["c-1001", "c-1002", "c-1003"])
        privileged = self.client.privileged_contacts(selected_open_user_ids=["ou-bob", "ou-carol"], timeout=10)
        self.assertTrue(privileged.ok)
        self.assertEqual(privileged.open_user_ids, EVERYONE)
        dial = self.client.user_dial_ticket("meeting-7", timeout=10)
        self.assertEqual((dial.error_code, dial.selected_ticket, dial.expires_in), (0, "tk-sim-0001", 7200))

    def test_without_a_session_key_the_answer_comes_inside_the_call(self):
        got = []
        self.client.select_contacts(got.append)  # no pumping: the callback ran inside
        self.assertEqual(len(got), 1)
        self.assertEqual(got[0].result, kelvo.Result.NO_SESSION)
        self.assertEqual(got[0].error_message, kelvo.Result.NO_SESSION.text)

    def test_the_messengers_error_reaches_the_result_with_its_message(self):
        self.open_session()
        PEER.apply("next 1 envelope-error 70001 busy now")
        dial = self.client.user_dial_ticket("m-1", timeout=10)
        self.assertEqual((dial.error_code, dial.error_message, dial.selected_ticket), (70001, "busy now", ""))
        self.assertEqual(dial.result, 70001, "not one of the library's own codes")

    def test_a_pick_the_person_cancels_answers_40010(self):
        self.open_session()
        PEER.cancel_next_picks(1)
        got = []
        self.client.select_contacts(got.append)
        self.assertEqual(got, [], "the picker answers later, from the message loop")
        self.assertTrue(kelvo.pump_until(lambda: got, 10))
        self.assertEqual((got[0].error_code, got[0].error_message, got[0].contact_ids),
                         (40010, "selection cancelled", []))
        self.assertEqual(self.client.contacts(timeout=10).contact_ids, ["c-1001", "c-1002", "c-1003"],
                         "the next pick is made")

    def test_a_messenger_that_is_down_is_launched_and_the_key_code_follows(self):
        PEER.stop()
        self.assertFalse(PEER.running())
        self.assertTrue(PEER.register_scheme(launch=True))
        event = self.client.key_code(timeout=10)
        self.assertEqual(self.launches, 1)
        self.assertEqual(event.error_code, 0)
        self.assertEqual(event.key_code, PEER.key_code_for("app-kv", "ou-alice"))
        self.assertTrue(PEER.running())
        self.client.set_session_key(PEER.session_key_for(event.key_code))
        self.assertEqual(self.client.contacts(timeout=10).error_code, 0)

    def test_a_launch_that_fails_answers_the_key_code_with_630005(self):
        PEER.stop()
        PEER.unregister_scheme()
        event = self.client.key_code(timeout=10)
        self.assertEqual(event.error_code, kelvo.Result.LAUNCH_FAILED)
        self.assertEqual(event.error_message, kelvo.Result.LAUNCH_FAILED.text)
        self.assertEqual(self.launches, 0)

    def test_close_with_a_selection_pending_cancels_it_once(self):
        self.open_session()
        PEER.apply("on * no-answer")
        got = []
        self.client.select_user_dial_ticket("m-1", got.append)
        kelvo.pump_for(0.05)
        self.assertEqual(got, [])
        windows = PEER.window_count()
        self.client.close()
        self.assertEqual(len(got), 1, "answered before close returned")
        self.assertEqual(got[0].result, kelvo.Result.CANCELLED)
        self.assertEqual(got[0].error_code, 630008)
        self.assertEqual(got[0].error_message, kelvo.Result.CANCELLED.text)
        self.assertEqual(PEER.window_count(), windows - 1, "the client's window went")
        kelvo.pump_for(0.05)
        self.assertEqual(len(got), 1)

    def test_close_inside_a_callback_cancels_the_others_once_it_returns(self):
        self.open_session()
        PEER.apply("on SELECT_USER_DIAL_TICKET no-answer")
        got = []
        self.client.select_user_dial_ticket("m-1", got.append)

        def close_inside(result):
            got.append(result)
            self.client.close()
            self.assertEqual(len(got), 1, "the pending one waits until this returns")

        self.client.select_contacts(close_inside)
        self.assertTrue(kelvo.pump_until(lambda: len(got) == 2, 10))
        self.assertEqual(got[0].error_code, 0)
        self.assertEqual(got[1].result, kelvo.Result.CANCELLED)

    def test_a_context_manager_closes_and_cancels(self):
        got = []
        PEER.apply("on * no-answer")
        with kelvo.Client(on_key_code=lambda e: None, **IDENTITY) as other:
            other.set_session_key(PEER.session_key_for(PEER.key_code_for("app-kv", "ou-alice")))
            other.select_contacts(got.append)
            kelvo.pump_for(0.05)
            self.assertEqual(got, [])
        self.assertEqual([r.result for r in got], [kelvo.Result.CANCELLED])
        with self.assertRaises(kelvo.KelvoError) as after:
            other.request_key_code()
        self.assertIs(after.exception.status, kelvo.Status.CLOSED)

    def test_an_exception_in_a_callback_is_logged_and_stays_in_python(self):
        def boom(_):
            raise RuntimeError("host bug")

        with self.assertLogs("kelvo", logging.ERROR) as logged:
            self.client.select_contacts(boom)  # answers 630001 inside the call
        self.assertIn("host bug", "\n".join(logged.output))
        self.assertEqual(self.client.contacts(timeout=1).result, kelvo.Result.NO_SESSION)

    def test_strings_travel_as_utf8(self):
        self.open_session()
        PEER.apply("ticket tk-\u00e9t\u00e9-\u4f1a\u8bae")
        self.assertEqual(self.client.user_dial_ticket("m-\u00fc", timeout=10).selected_ticket,
                         "tk-\u00e9t\u00e9-\u4f1a\u8bae")


class StatusTest(Fixture):
    def test_every_status_and_own_code_carries_the_librarys_text(self):
        lib = kelvo.load()
        for status in kelvo.Status:
            with self.subTest(status=status):
                self.assertEqual(status.text, lib.kelvo_status_text(int(status)).decode())
                self.assertNotEqual(status.text, "")
        for code in kelvo.Result:
            with self.subTest(code=code):
                self.assertEqual(code.text, lib.kelvo_result_text(int(code)).decode())
                if code != kelvo.Result.OK:
                    self.assertNotEqual(code.text, "")
        self.assertEqual(lib.kelvo_result_text(40010), b"", "the messenger's codes have no text here")

    def test_every_client_call_with_a_bad_handle_gets_its_status(self):
        lib = kelvo.load()
        closed = kelvo.Client(on_key_code=lambda e: None, **IDENTITY)
        closed_handle = closed.handle
        closed.close()
        on_the_stack = ctypes.c_int64(0)
        handles = [
            (None, kelvo.Status.NULL_HANDLE),
            (ctypes.addressof(on_the_stack), kelvo.Status.UNKNOWN_HANDLE),
            (closed_handle + 1, kelvo.Status.UNKNOWN_HANDLE),
            (closed_handle, kelvo.Status.CLOSED),
        ]
        request = _native.PrivilegedContactsRequest(ctypes.sizeof(_native.PrivilegedContactsRequest))
        matches = ctypes.c_int()
        never = []
        keep = _native.ContactsFn(lambda u, r: never.append(r)), _native.PrivilegedContactsFn(
            lambda u, r: never.append(r)), _native.DialTicketFn(lambda u, r: never.append(r))
        calls = {
            "request_key_code": lambda h: lib.kelvo_client_request_key_code(h),
            "check_user": lambda h: lib.kelvo_client_check_user(h, b"ou-alice", ctypes.byref(matches)),
            "set_session_key": lambda h: lib.kelvo_client_set_session_key(h, b"k" * 32),
            "select_contacts": lambda h: lib.kelvo_client_select_contacts(h, keep[0], None),
            "select_privileged_contacts": lambda h: lib.kelvo_client_select_privileged_contacts(
                h, ctypes.byref(request), keep[1], None),
            "select_user_dial_ticket": lambda h: lib.kelvo_client_select_user_dial_ticket(h, b"m", keep[2], None),
            "close": lambda h: lib.kelvo_client_close(h),
        }
        for name, call in calls.items():
            for handle, expected in handles:
                with self.subTest(call=name, handle=expected.name):
                    self.assertEqual(kelvo.Status(call(handle)), expected)
        self.assertEqual(never, [], "a refused call never calls back")

    def test_a_call_from_another_thread_raises_wrong_thread(self):
        result = []

        def from_another_thread():
            try:
                self.client.request_key_code()
            except kelvo.KelvoError as error:
                result.append(error.status)

        thread = threading.Thread(target=from_another_thread)
        thread.start()
        thread.join()
        self.assertEqual(result, [kelvo.Status.WRONG_THREAD])

    def test_a_refused_call_raises_with_the_librarys_text(self):
        self.client.close()
        with self.assertRaises(kelvo.KelvoError) as refused:
            self.client.set_session_key("k" * 32)
        self.assertIs(refused.exception.status, kelvo.Status.CLOSED)
        self.assertIn(kelvo.Status.CLOSED.text, str(refused.exception))
        self.assertIn("kelvo_client_set_session_key", str(refused.exception))
        self.assertRaises(TypeError, self.client.set_session_key, None)

    def test_a_record_size_below_version_2_is_refused(self):
        lib = kelvo.load()
        config = _native.Config(ctypes.sizeof(_native.Config) - 1, b"a", b"u", 0, b"n", b"s", b"", 0)
        handlers = _native.Handlers(ctypes.sizeof(_native.Handlers), _native.KeyCodeFn(lambda u, e: None))
        handle = ctypes.c_void_p(0x1)
        self.assertEqual(lib.kelvo_client_open(ctypes.byref(config), ctypes.byref(handlers), ctypes.byref(handle)),
                         kelvo.Status.INVALID_ARGUMENT)
        self.assertEqual(handle.value, 0x1, "written only on success")


class LogTest(unittest.TestCase):
    def test_the_handler_is_bound_exactly_when_the_library_has_it(self):
        lib = kelvo.load()
        has_it = hasattr(ctypes.CDLL(lib.path), "kelvo_set_log_handler")
        self.assertEqual(lib.kelvo_set_log_handler is not None, has_it)
        self.assertEqual(_log.wire(lib), has_it)

    def test_lines_reach_logging_at_their_level(self):
        handed = {}

        class WithHandler:
            @staticmethod
            def kelvo_set_log_handler(min_level, handler, user):
                handed.update(min_level=min_level, handler=handler)

        logger = logging.getLogger("kelvo")
        with self.assertLogs(logger, logging.DEBUG) as logged:
            self.assertTrue(_log.wire(WithHandler))
            self.assertEqual(handed["min_level"], 0, "DEBUG is on, so every line is asked for")
            # Through the C thunk, as the library calls it.
            call = ctypes.cast(handed["handler"], _native.LogFn)
            for level, line in [(0, b"debug line"), (1, b"info line"), (2, b"warning line"), (3, b"error line"),
                                (9, b"beyond the last level"), (1, "caf\u00e9".encode())]:
                call(None, level, line)
        self.assertEqual(logged.output, [
            "DEBUG:kelvo:debug line", "INFO:kelvo:info line", "WARNING:kelvo:warning line",
            "ERROR:kelvo:error line", "ERROR:kelvo:beyond the last level", "INFO:kelvo:caf\u00e9"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
