#pragma once

// An event channel of the host (the link channel is id 33).

#include <cstdint>
#include <functional>

#include "base/variant/variant.h"

namespace framework {

using ChannelHandler = std::function<void(const base::variant::Variant* data)>;

class IChannel {
 public:
  // Posts a notification to the host. data may be null; the host copies it.
  virtual void PostEvent(int id, const base::variant::Variant* data, int flags) = 0;
  // Ownership of handler passes to the host, which deletes it when the owner
  // unsubscribes. A null handler is ignored.
  virtual void Subscribe(int id, std::int64_t owner, ChannelHandler* handler) = 0;
  // Drops (and deletes the handlers of) every subscription of owner.
  virtual void UnsubscribeAll(std::int64_t owner) = 0;

 protected:
  ~IChannel() = default;
};

}  // namespace framework
