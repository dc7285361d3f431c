#pragma once

// The stand-in framework's shared state: attached view models, the link
// channel's subscriptions, and the records that host_control reads.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/channel.h"
#include "framework/view_model.h"
#include "quorvin_standin/host_control.h"

namespace framework {
namespace standin {

struct ViewModelState {
  int id = 0;
  int serial = 0;
  bool detached = false;
  std::vector<std::pair<int, std::shared_ptr<NotifyHandler>>> handlers;
};

struct LinkEntry {
  int id = 0;
  std::int64_t owner = 0;
  std::shared_ptr<ChannelHandler> handler;
};

struct Hub {
  std::mutex mutex;
  bool view_model_present = true;
  bool link_channel_present = true;
  int next_serial = 1;
  std::vector<std::weak_ptr<ViewModelState>> view_models;
  std::vector<host_control::HandleCall> handle_calls;
  std::vector<host_control::ViewModelCall> view_model_calls;
  std::function<void(int, const base::variant::Variant*)> handle_observer;
  std::vector<LinkEntry> link_entries;
  std::vector<host_control::LinkNotification> link_notifications;
  std::vector<std::int64_t> unsubscribe_all_calls;
  std::function<void(int, const base::variant::Variant*)> link_observer;
  // Host failures on demand: SubscribeNotify calls left before one throws
  // (0: none throws), and whether GetModuleService throws.
  int subscribe_calls_before_throw = 0;
  bool module_service_throws = false;
};

// Never destroyed: modules may still call in while the process unloads.
Hub& GetHub();

// The link channel 33 object.
IChannel& LinkChannel();

}  // namespace standin
}  // namespace framework
