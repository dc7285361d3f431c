"""The simulated messenger (libkelvo_sim_peer, sim_peer.h) for the binding's
tests, loaded beside the client library so both share one window system."""

import ctypes
import os


class SimPeer:
    def __init__(self, path=None):
        self.dll = ctypes.CDLL(path or os.environ["KELVO_SIM_PEER"])
        d = self.dll
        for name, restype, argtypes in [
            ("kelvo_sim_peer_reset", None, []),
            ("kelvo_sim_peer_start", ctypes.c_int, []),
            ("kelvo_sim_peer_stop", None, []),
            ("kelvo_sim_peer_running", ctypes.c_int, []),
            ("kelvo_sim_peer_apply", ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("kelvo_sim_peer_register_scheme", ctypes.c_int, [ctypes.c_int]),
            ("kelvo_sim_peer_unregister_scheme", None, []),
            ("kelvo_sim_peer_cancel_next_picks", None, [ctypes.c_int32]),
            ("kelvo_sim_peer_requests_received", ctypes.c_int32, []),
            ("kelvo_sim_peer_held_count", ctypes.c_int32, []),
            ("kelvo_sim_peer_window_count", ctypes.c_int32, []),
            ("kelvo_sim_peer_key_code_for", ctypes.c_int32,
             [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("kelvo_sim_peer_session_key_for", ctypes.c_int32, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]),
            ("kelvo_sim_peer_pump_for", None, [ctypes.c_int32]),
        ]:
            function = getattr(d, name)
            function.restype, function.argtypes = restype, argtypes

    def reset(self):
        self.dll.kelvo_sim_peer_reset()

    def start(self):
        return self.dll.kelvo_sim_peer_start() == 1

    def stop(self):
        self.dll.kelvo_sim_peer_stop()

    def running(self):
        return self.dll.kelvo_sim_peer_running() == 1

    def apply(self, line):
        reply = ctypes.create_string_buffer(4096)
        applied = self.dll.kelvo_sim_peer_apply(line.encode(), reply, len(reply)) == 1
        if not applied:
            raise AssertionError("scenario line refused: %r: %s" % (line, reply.value.decode()))
        return reply.value.decode()

    def register_scheme(self, launch):
        return self.dll.kelvo_sim_peer_register_scheme(1 if launch else 0) == 1

    def unregister_scheme(self):
        self.dll.kelvo_sim_peer_unregister_scheme()

    def cancel_next_picks(self, count):
        self.dll.kelvo_sim_peer_cancel_next_picks(count)

    def requests_received(self):
        return self.dll.kelvo_sim_peer_requests_received()

    def held_count(self):
        return self.dll.kelvo_sim_peer_held_count()

    def window_count(self):
        return self.dll.kelvo_sim_peer_window_count()

    def _text(self, function, *args):
        out = ctypes.create_string_buffer(256)
        length = function(*[a.encode() for a in args], out, len(out))
        assert 0 <= length < len(out), length
        return out.value.decode()

    def key_code_for(self, app_id, login_id):
        return self._text(self.dll.kelvo_sim_peer_key_code_for, app_id, login_id)

    def session_key_for(self, key_code):
        """What the host's own service makes of a key code (a stand-in both ends trust)."""
        return self._text(self.dll.kelvo_sim_peer_session_key_for, key_code)

    def pump_for(self, milliseconds):
        self.dll.kelvo_sim_peer_pump_for(milliseconds)
