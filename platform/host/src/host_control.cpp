// Test and demo control of the stand-in framework (see host_control.h).

#include "quorvin_standin/host_control.h"

#include <utility>

#include "framework_hub.h"

namespace host_control {

using framework::standin::GetHub;
using framework::standin::Hub;

// The observers are moved out under the lock and destroyed only when the function returns, after
// the lock is released. Link entries and view-model states are untouched, so live subscriptions
// survive.
void Reset() {
  std::function<void(int, const base::variant::Variant*)> old_handle_observer;
  std::function<void(int, const base::variant::Variant*)> old_link_observer;
  {
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.view_model_present = true;
    hub.link_channel_present = true;
    hub.handle_calls.clear();
    hub.view_model_calls.clear();
    hub.link_notifications.clear();
    hub.unsubscribe_all_calls.clear();
    old_handle_observer = std::move(hub.handle_observer);
    hub.handle_observer = nullptr;
    old_link_observer = std::move(hub.link_observer);
    hub.link_observer = nullptr;
    hub.subscribe_calls_before_throw = 0;
    hub.module_service_throws = false;
  }
  ResetLog();
}

void SetSubscribeNotifyThrowsAt(int nth) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // Negative values act as 0, meaning no call throws.
  hub.subscribe_calls_before_throw = nth > 0 ? nth : 0;
}

void SetModuleServiceThrows(bool throws) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.module_service_throws = throws;
}

void SetViewModelPresent(bool present) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.view_model_present = present;
}

void SetLinkChannelPresent(bool present) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.link_channel_present = present;
}

// Handlers are collected under the lock and called after it is released, so a handler may post,
// subscribe or clear. The shared_ptr copies keep each collected handler alive even if it is
// cleared mid-delivery. Dead states are pruned, while detached ones are kept but skipped.
int PostViewModelNotify(int id, const base::variant::Variant* data) {
  std::vector<std::shared_ptr<framework::NotifyHandler>> targets;
  {
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    std::vector<std::weak_ptr<framework::standin::ViewModelState>> alive;
    for (const auto& weak : hub.view_models) {
      auto state = weak.lock();
      if (!state) continue;
      alive.push_back(state);
      if (state->detached) continue;
      for (const auto& handler : state->handlers) {
        if (handler.first == id) targets.push_back(handler.second);
      }
    }
    hub.view_models.swap(alive);
  }
  for (const auto& handler : targets) (*handler)(data, nullptr);
  // The count is of handlers collected. For example, two attachments each subscribed once to id
  // yield 2.
  return static_cast<int>(targets.size());
}

std::vector<HandleCall> HandleCalls() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.handle_calls;
}

void SetHandleObserver(std::function<void(int, const base::variant::Variant*)> observer) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // The old observer ends up in the parameter, which is destroyed after the lock_guard has
  // released the mutex.
  std::swap(hub.handle_observer, observer);  // the old one dies unlocked, below
}

std::vector<ViewModelCall> ViewModelCalls() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.view_model_calls;
}

int ViewModelSubscriberCount(int notify_id) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  int count = 0;
  for (const auto& weak : hub.view_models) {
    auto state = weak.lock();
    if (!state || state->detached) continue;
    // Each handler counts separately, so one attachment subscribed twice to an id counts 2.
    for (const auto& handler : state->handlers) count += handler.first == notify_id;
  }
  return count;
}

std::vector<LinkNotification> LinkNotifications() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.link_notifications;
}

void SetLinkObserver(std::function<void(int, const base::variant::Variant*)> observer) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // Swapped for the same reason as the handle observer: the replaced one is destroyed without the
  // lock held.
  std::swap(hub.link_observer, observer);
}

std::vector<LinkSubscription> LinkSubscriptions() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  std::vector<LinkSubscription> out;
  for (const auto& entry : hub.link_entries) out.push_back({entry.id, entry.owner});
  return out;
}

std::vector<std::int64_t> UnsubscribeAllCalls() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  return hub.unsubscribe_all_calls;
}

int PostLinkEvent(int id, const base::variant::Variant* data) {
  std::vector<std::shared_ptr<framework::ChannelHandler>> targets;
  {
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Handlers are copied under the lock and run outside it, so a handler may post or unsubscribe.
    for (const auto& entry : hub.link_entries) {
      if (entry.id == id) targets.push_back(entry.handler);
    }
  }
  for (const auto& handler : targets) {
    // An empty handler is skipped but still counted in the return value.
    if (*handler) (*handler)(data);
  }
  return static_cast<int>(targets.size());
}

}  // namespace host_control
