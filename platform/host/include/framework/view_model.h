#pragma once

// A module's attachment to one of the host's view models. Every
// GetViewModel call hands out a fresh attachment; notifications reach the
// handlers of every attachment that subscribed and has not been cleared.

#include <functional>
#include <memory>

#include "base/variant/variant.h"
#include "framework/framework_export.h"

namespace framework {

namespace standin {
struct ViewModelState;
}

using NotifyHandler =
    std::function<void(const base::variant::Variant* data, const base::variant::Variant* extra)>;

class QUORVIN_FRAMEWORK_API ViewModel {
 public:
  explicit ViewModel(int id);
  ~ViewModel();
  ViewModel(const ViewModel&) = delete;
  ViewModel& operator=(const ViewModel&) = delete;

  int Id() const;

  // The host keeps a copy of the handler.
  void SubscribeNotify(int notify_id, const NotifyHandler& handler, int flags);
  void CompleteSubscribe(int flags);
  // Drops every subscription of this attachment.
  void ClearNotify();
  // After this, notifications no longer reach this attachment.
  void DetachViewModel();

  // A request from the module to the host. data may be null.
  void Handle(int code, const base::variant::Variant* data);

 private:
  std::shared_ptr<standin::ViewModelState> state_;
};

}  // namespace framework
