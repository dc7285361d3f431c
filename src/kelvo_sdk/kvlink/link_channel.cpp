/*
 * Asks the module service for its context, and the context for the link channel, each time it is
 * needed; any null step gives null.
 */
#include "kelvo_sdk/kvlink/link_channel.h"

#include "framework/module/module_service.h"

namespace kelvo_link {

framework::IChannel* LinkChannel() {
  framework::module::IModuleService* service = framework::module::GetModuleService();
  if (service == nullptr) return nullptr;
  framework::module::IModuleContext* context = service->GetContext();
  if (context == nullptr) return nullptr;
  return context->GetChannel(kLinkChannelId);
}

void PostLinkNotification(int id, const base::variant::Variant* data) {
  // Posts with 0 as the last argument; with no channel the notification is dropped.
  if (framework::IChannel* channel = LinkChannel()) channel->PostEvent(id, data, 0);
}

}  // namespace kelvo_link
