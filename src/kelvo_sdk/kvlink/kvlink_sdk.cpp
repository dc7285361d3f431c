// The exported face: KVLinkSdk's special members (an interface: nothing to
// copy) and the factory function.

#include "kelvo_sdk/kvlink_sdk.h"

#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"

KVLinkSdk::KVLinkSdk() = default;
KVLinkSdk::KVLinkSdk(const KVLinkSdk&) = default;
KVLinkSdk::~KVLinkSdk() = default;
KVLinkSdk& KVLinkSdk::operator=(const KVLinkSdk&) = default;

KVLinkSdk* GetKVLinkSdkInstance() { return KVLinkSdkImpl::GetInstance(); }
