// The factory of the host bridge face.

#include "kelvo_sdk/host_bridge/kelvo_sdk_impl.h"

KelvoSdk* GetKelvoSdkInstance() { return &TheKelvoSdkImpl(); }
