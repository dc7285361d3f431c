// This build carries no C face (the MSVC-ABI kelvo_sdk.dll): no C client
// can be open when it unloads.

#include "kelvo_sdk/module/unload.h"

namespace kelvo_module {

void CloseCFaceClients() {}

void NoteProcessExit() {}

}  // namespace kelvo_module
