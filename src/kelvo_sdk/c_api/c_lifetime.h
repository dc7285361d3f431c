#pragma once

// What the module needs of the C face when the library unloads.

namespace kelvo_c {

// Closes every client still open, whatever its thread: each pending
// callback gets its final call, and no window of ours outlives the code.
void CloseAllForUnload();
// Whether a host has a client open (the library must not unload then).
bool AnyClientOpen();

// The process is ending: the host's code may already be gone, so callbacks
// still pending are dropped silently from now on instead of being called.
void NoteProcessExit();
bool ProcessExiting();

}  // namespace kelvo_c
