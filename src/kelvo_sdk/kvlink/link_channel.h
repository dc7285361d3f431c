#pragma once

// The host's link channel (id 33), asked for anew at each use: the host may
// withdraw it at any time.

#include "base/variant/variant.h"
#include "framework/channel.h"

namespace kelvo_link {

constexpr int kLinkChannelId = 33;

// Null when the host has no link channel.
framework::IChannel* LinkChannel();

// Posts a notification (data may be null); nothing when the channel is absent.
void PostLinkNotification(int id, const base::variant::Variant* data);

}  // namespace kelvo_link
