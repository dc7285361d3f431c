// This build carries the C face: its clients close when the library unloads.

#include "kelvo_sdk/c_api/c_lifetime.h"
#include "kelvo_sdk/module/unload.h"

namespace kelvo_module {

void CloseCFaceClients() { kelvo_c::CloseAllForUnload(); }

void NoteProcessExit() { kelvo_c::NoteProcessExit(); }

}  // namespace kelvo_module
