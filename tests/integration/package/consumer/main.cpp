// Builds against the installed headers and links the installed library.

#include <kelvo_sdk/kelvo_sdk.h>
#include <kelvo_sdk/kv_client_wrapper.h>
#include <kelvo_sdk/kvlink_sdk.h>

#include <cstdio>

int main() {
  KelvoSdk* bridge = GetKelvoSdkInstance();
  KVLinkSdk* link = GetKVLinkSdkInstance();
  auto client = GetClientWrapperInstance();
  // Exit code 1 when any getter gives nothing back.
  if (bridge == nullptr || link == nullptr || !client) return 1;
  // Exit 2 unless each getter returns the same instance on a second call.
  if (bridge != GetKelvoSdkInstance() || link != GetKVLinkSdkInstance()) return 2;
  // Exit 3 unless the wrapper shares its object with SharedInstance.
  if (client.get() != KVClinetWrapper::SharedInstance().get()) return 3;
  std::puts("consumer ok");
  return 0;
}
