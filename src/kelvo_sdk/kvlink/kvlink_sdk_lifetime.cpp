// KVLinkSdkImpl's life: the process-wide instance, its link-channel
// subscriptions, and the entries through which the SDK's results reach it.

#include <atomic>
#include <cstdint>

#include "framework/channel.h"
#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"
#include "kelvo_sdk/kvlink/link_channel.h"
#include "kelvo_sdk/support/guarded_call.h"

namespace {

// Plain atomics: constant-initialised and never destroyed, so the entries can
// still read them after the instance's destruction at unload.
std::atomic<KVLinkSdkImpl*> g_process_instance{nullptr};
// The instance the SDK's results go to: GetInstance's, or a test's. Cleared
// when that instance is destroyed: the SDK is not stopped at unload and may
// still answer, and such late results must not touch it.
std::atomic<KVLinkSdkImpl*> g_result_target{nullptr};

}  // namespace

KVLinkSdkImpl* KVLinkSdkImpl::GetInstance() {
  static KVLinkSdkImpl* const instance = [] {
    static KVLinkSdkImpl process_instance;
    g_process_instance.store(&process_instance);
    g_result_target.store(&process_instance);
    return &process_instance;
  }();
  return instance;
}

KVLinkSdkImpl::KVLinkSdkImpl() { SubscribeToLinkChannel(); }

KVLinkSdkImpl::~KVLinkSdkImpl() {
  self_.reset();
  KVLinkSdkImpl* expected = this;
  g_result_target.compare_exchange_strong(expected, nullptr);
  if (framework::IChannel* channel = kelvo_link::LinkChannel()) channel->UnsubscribeAll(OwnerKey());
  // The members go now: pending callbacks, user-information-view requests in
  // flight included, are destroyed uncalled. The SDK is not called.
}

std::int64_t KVLinkSdkImpl::OwnerKey() const {
  // The address as a signed integer of pointer width, widened with its sign.
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this));
}

void KVLinkSdkImpl::SubscribeToLinkChannel() {
  framework::IChannel* channel = kelvo_link::LinkChannel();
  if (channel == nullptr) return;
  const std::int64_t owner = OwnerKey();
  using Handler = framework::ChannelHandler;
  using base::variant::Variant;
  using Event = void (KVLinkSdkImpl::*)(const Variant*);
  const std::weak_ptr<KVLinkSdkImpl> weak = self_;
  auto bind = [weak](Event event) {
    return new Handler([weak, event](const Variant* param) {
      if (auto self = weak.lock()) ((*self).*event)(param);
    });
  };
  // The factory that constructs the bridge cannot fail: a subscription that
  // cannot be made costs its events, not the host a thrown exception.
  kelvo::GuardedCall([&] {
    channel->Subscribe(kEventSdkCodeUpdate, owner, bind(&KVLinkSdkImpl::OnEventSdkCodeUpdateEvent));
    channel->Subscribe(kEventSdkInit, owner, bind(&KVLinkSdkImpl::OnEventSdkInitEvent));
    channel->Subscribe(kEventSdkStop, owner, bind(&KVLinkSdkImpl::OnEventSdkStopEvent));
    channel->Subscribe(kEventSdkTicketUpdate, owner, bind(&KVLinkSdkImpl::OnEventSdkTicketUpdateEvent));
  });
}

void KVLinkSdkImpl::RouteResultsForTesting(KVLinkSdkImpl* target) {
  g_result_target.store(target != nullptr ? target : g_process_instance.load());
}

KVLinkSdkImpl* KVLinkSdkImpl::ResultTarget() { return g_result_target.load(); }

// The entries drop every result once the instance is destroyed. A
// user-information-view request's callback was freed with the instance then,
// so its user data is not touched either.

void KVLinkSdkImpl::KVLinkSdkGlobalCallback(int code, const char* message) {
  if (ResultTarget() != nullptr) OnGlobalResult(code, message);
}

void KVLinkSdkImpl::KVLinkSdkLoginCallback(int code, const char* message) {
  if (ResultTarget() != nullptr) OnLoginResult(code, message);
}

void KVLinkSdkImpl::KVLinkSdkGetWindowCallback(int error_code, const char* error_message, KVLinkWindowValue window) {
  if (KVLinkSdkImpl* target = ResultTarget()) target->OnGetWindowResult(error_code, error_message, window);
}

void KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback(KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                                KVLinkDocCodeValue d4) {
  if (KVLinkSdkImpl* target = ResultTarget()) target->OnDocCodeResult(d1, d2, d3, d4);
}

void KVLinkSdkImpl::KVLinkSdkUserInfoViewsCallback(int code, const char* message, KVLinkViewValue v3,
                                                   KVLinkViewValue v4, void* user_data) {
  if (KVLinkSdkImpl* target = ResultTarget()) target->OnUserInfoViewsResult(code, message, v3, v4, user_data);
}
