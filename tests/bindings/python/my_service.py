"""The example's "own service" in the test: the stand-in that turns a key
code into the session key the simulated messenger trusts."""

from sim_peer import SimPeer

_peer = SimPeer()


def session_key_for(key_code):
    return _peer.session_key_for(key_code)
