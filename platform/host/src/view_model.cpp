/*
 * Implements ViewModel as a recorder. Each instance registers shared state in the hub, and
 * subscribe, complete, clear and detach calls are logged in hub.view_model_calls under its serial,
 * while Handle logs to hub.handle_calls. The hub keeps its own reference to the state, so a test
 * can inspect handlers and the detached flag after the object is gone.
 */
#include "framework/view_model.h"

#include <stdexcept>
#include <utility>

#include "framework_hub.h"

namespace framework {

using host_control::ViewModelCall;
using standin::GetHub;
using standin::Hub;

ViewModel::ViewModel(int id) : state_(std::make_shared<standin::ViewModelState>()) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  state_->id = id;
  // Serials come from one hub counter, so they tell instances apart even when several share an id.
  state_->serial = hub.next_serial++;
  hub.view_models.push_back(state_);
}

ViewModel::~ViewModel() {
  // Declared before the lock so the handlers are destroyed after the mutex is released.
  std::vector<std::pair<int, std::shared_ptr<NotifyHandler>>> dropped;
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  dropped.swap(state_->handlers);
  state_->detached = true;
}

int ViewModel::Id() const { return state_->id; }

void ViewModel::SubscribeNotify(int notify_id, const NotifyHandler& handler, int flags) {
  auto copy = std::make_shared<NotifyHandler>(handler);
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // A count of 0 disables the failure. Otherwise the call that brings it to 0 throws before
  // anything is recorded: a count of 2 lets one call through and throws on the second.
  if (hub.subscribe_calls_before_throw > 0 && --hub.subscribe_calls_before_throw == 0) {
    throw std::runtime_error("SubscribeNotify failed");
  }
  hub.view_model_calls.push_back({ViewModelCall::kSubscribeNotify, state_->serial, notify_id});
  // An empty handler is recorded as a call but not stored.
  if (*copy) state_->handlers.emplace_back(notify_id, std::move(copy));
}

void ViewModel::CompleteSubscribe(int flags) {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.view_model_calls.push_back({ViewModelCall::kCompleteSubscribe, state_->serial, flags});
}

void ViewModel::ClearNotify() {
  std::vector<std::pair<int, std::shared_ptr<NotifyHandler>>> dropped;  // destroyed unlocked
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.view_model_calls.push_back({ViewModelCall::kClearNotify, state_->serial, 0});
  dropped.swap(state_->handlers);
}

void ViewModel::DetachViewModel() {
  Hub& hub = GetHub();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.view_model_calls.push_back({ViewModelCall::kDetachViewModel, state_->serial, 0});
  state_->detached = true;
}

void ViewModel::Handle(int code, const base::variant::Variant* data) {
  host_control::HandleCall call;
  call.code = code;
  call.has_data = data != nullptr;
  if (data) call.data = *data;
  std::function<void(int, const base::variant::Variant*)> observer;
  {
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.handle_calls.push_back(std::move(call));
    observer = hub.handle_observer;
  }
  if (observer) observer(code, data);
}

}  // namespace framework
