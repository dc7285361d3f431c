// Selections made by a person: the request goes to the picker, and the
// answer follows when the picker is done, through the same path as a
// headless answer (behaviour, encryption, recording, delivery).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "kelvo_sdk/json/json_reader.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/wire.h"

namespace messenger_sim {
namespace {

// The open user ids a privileged-contacts request names as chosen already.
std::vector<std::string> AlreadySelected(const std::string& command, const std::string& request_plaintext) {
  std::vector<std::string> ids;
  if (command != "SELECT_PRIVILEDGED_CONTACTS") return ids;
  rapidjson::Document content(nullptr, kvapi::kJsonStackCapacity);
  const rapidjson::Value* list = nullptr;
  if (!kvapi::ParseJson(request_plaintext, &content) ||
      !kvapi::GetJsonArray(content, "selected_open_user_ids", &list)) {
    return ids;
  }
  for (const auto& item : list->GetArray()) {
    if (item.IsString()) ids.emplace_back(item.GetString(), item.GetStringLength());
  }
  return ids;
}

}  // namespace

void Simulator::AskPicker(HWND sender, const IncomingRequest& request, const Behaviour& behaviour,
                          const std::string& request_plaintext, const std::string& key) {
  // What the person sees is what the answer is built from, even if the
  // directory changes while the picker is open.
  const ContactDirectory offered = directory_;
  PickRequest pick;
  pick.command = request.command;
  pick.contacts = offered.contacts();
  const std::vector<std::string> selected = AlreadySelected(request.command, request_plaintext);
  for (std::size_t i = 0; i < pick.contacts.size(); ++i) {
    if (std::find(selected.begin(), selected.end(), pick.contacts[i].open_userid) != selected.end()) {
      pick.selected.push_back(i);
    }
  }

  ++picking_;
  std::weak_ptr<int> epoch = picking_epoch_;
  // Copied into the continuation: `picker_` may be replaced while it is open.
  Picker picker = picker_;
  picker(pick, [this, epoch, sender, request, behaviour, key, offered](const PickResult& result) {
    if (epoch.expired()) return;  // stopped, or gone, while the person was choosing
    --picking_;
    if (result.cancelled) {
      SendAnswer(sender, request, behaviour, kErrorSelectionCancelled, kSelectionCancelledMessage, std::string(),
                 key);
      return;
    }
    SendAnswer(sender, request, behaviour, 0, std::string(),
               offered.Picked(result.chosen).SelectionReply(request.command), key);
  });
}

}  // namespace messenger_sim
