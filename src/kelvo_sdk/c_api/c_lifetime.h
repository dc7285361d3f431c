#pragma once

// What the module needs of the C face when the library unloads.

namespace kelvo_c {

// Closes every client still open, whatever its thread: each pending
// callback gets its final call, and no window of ours outlives the code.
void CloseAllForUnload();
// Whether a host has a client open (the library must not unload then).
bool AnyClientOpen();

}  // namespace kelvo_c
