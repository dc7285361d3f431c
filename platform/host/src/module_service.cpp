/*
 * Implements the module-service entry point over a shared hub. GetModuleService hands out one
 * process-wide service whose context yields a view model or the link channel only when the id
 * matches and the hub marks that object present. The link channel records posted events and
 * subscriptions in the hub, and UnsubscribeAll removes one owner's subscriptions. Every hub access
 * happens under hub.mutex, and observers run after it is released.
 */
#include "framework/module/module_service.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "framework_hub.h"

namespace framework {
namespace standin {

Hub& GetHub() {
  static Hub* const hub = new Hub;
  return *hub;
}

namespace {

class LinkChannelImpl final : public IChannel {
 public:
  void PostEvent(int id, const base::variant::Variant* data, int flags) override {
    host_control::LinkNotification note;
    note.id = id;
    note.has_data = data != nullptr;
    // The event data is copied into the record, so the caller's Variant may change afterwards.
    if (data) note.data = *data;
    note.flags = flags;
    std::function<void(int, const base::variant::Variant*)> observer;
    {
      Hub& hub = GetHub();
      std::lock_guard<std::mutex> lock(hub.mutex);
      hub.link_notifications.push_back(std::move(note));
      observer = hub.link_observer;
    }
    // Called after the lock is released, so the observer may post or subscribe again without
    // deadlocking.
    if (observer) observer(id, data);
  }

  void Subscribe(int id, std::int64_t owner, ChannelHandler* handler) override {
    // A null handler leaves no subscription. Otherwise the shared_ptr takes ownership of the raw
    // pointer, so the caller must not delete it.
    if (!handler) return;
    std::shared_ptr<ChannelHandler> owned(handler);
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.link_entries.push_back({id, owner, std::move(owned)});
  }

  void UnsubscribeAll(std::int64_t owner) override {
    std::vector<LinkEntry> dropped;  // destroyed unlocked: a handler's captures may call in
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.unsubscribe_all_calls.push_back(owner);
    // Entries are moved rather than copied, so each handler stays owned by one list, and kept
    // preserves subscription order.
    std::vector<LinkEntry> kept;
    for (auto& entry : hub.link_entries) {
      (entry.owner == owner ? dropped : kept).push_back(std::move(entry));
    }
    hub.link_entries.swap(kept);
  }
};

class ContextImpl final : public module::IModuleContext {
 public:
  std::shared_ptr<ViewModel> GetViewModel(int id) override {
    {
      Hub& hub = GetHub();
      std::lock_guard<std::mutex> lock(hub.mutex);
      if (id != host_control::kViewModelId || !hub.view_model_present) return nullptr;
    }
    // Built after the lock is released because the ViewModel constructor locks hub.mutex again.
    return std::make_shared<ViewModel>(id);
  }

  IChannel* GetChannel(int id) override {
    Hub& hub = GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (id != host_control::kLinkChannelId || !hub.link_channel_present) return nullptr;
    return &LinkChannel();
  }
};

class ServiceImpl final : public module::IModuleService {
 public:
  module::IModuleContext* GetContext() override { return &context_; }

 private:
  ContextImpl context_;
};

}  // namespace

IChannel& LinkChannel() {
  static LinkChannelImpl* const channel = new LinkChannelImpl;
  return *channel;
}

}  // namespace standin

namespace module {

IModuleService* GetModuleService() {
  {
    standin::Hub& hub = standin::GetHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Checked on every call, so a test can make this throw even after the service already exists.
    if (hub.module_service_throws) throw std::runtime_error("GetModuleService failed");
  }
  static standin::ServiceImpl* const service = new standin::ServiceImpl;
  return service;
}

}  // namespace module
}  // namespace framework
