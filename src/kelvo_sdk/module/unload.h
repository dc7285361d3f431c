#pragma once

namespace kelvo_module {

// Withdraws everything that points into the library from outside it (host
// subscriptions, pending timers, the channel's window and window class), so
// that nothing calls into unloaded code and a later load starts afresh.
// Called when the library is unloaded while the process goes on.
void ReleaseForUnload();

// Closes the C face's open clients, where this build of the library has the
// C face (c_face_unload.cpp), and does nothing where it has not
// (c_face_unload_none.cpp).
void CloseCFaceClients();
// Tells the C face, where there is one, that the process is ending.
void NoteProcessExit();

}  // namespace kelvo_module
