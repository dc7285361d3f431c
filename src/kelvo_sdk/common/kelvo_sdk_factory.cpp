// The factory of the host bridge face.

#include "kelvo_sdk/common/kelvo_sdk_impl.h"

KelvoSdk* GetKelvoSdkInstance() { return &TheKelvoSdkImpl(); }
