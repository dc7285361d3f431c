#include "kelvo_sdk/module/unload.h"

#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/client/shared_wrapper.h"

namespace kelvo_module {

void ReleaseForUnload() {
  // The host's C clients first: their pending callbacks get their final
  // call while the code they run is still here.
  CloseCFaceClients();
  // Order matters: the bridge releases its reference to the client, then the
  // library drops its own, which destroys the channel's window unless the
  // host still holds the client; only then can the window class go.
  KelvoSDKInstance::DestroyForUnload();
  kvapi::ReleaseSharedWrapper();
  kvapi::ClientIpc::ReleaseWindowClass();
  // The link bridge withdraws its link-channel subscriptions in its own
  // destructor, which the runtime runs with the other statics.
}

}  // namespace kelvo_module
