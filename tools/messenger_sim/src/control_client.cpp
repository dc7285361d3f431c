/*
 * Sends one control line to a running simulator over WM_COPYDATA and reads its reply. The handler
 * installed in the constructor keeps only blocks tagged kControlReplyTag. Send finds the
 * simulator's IPC window and sends the line. It then reads the first byte of the reply as the
 * applied flag and the rest as the reply text.
 */
#include "messenger_sim/control_client.h"

#include "messenger_sim/simulator.h"

namespace messenger_sim {

ControlClient::ControlClient() {
  window_.set_handler([this](HWND, ULONG_PTR tag, const char* bytes, std::size_t size) -> LRESULT {
    // Blocks with any other tag are refused with FALSE and leave reply_ unchanged.
    if (tag != kControlReplyTag) return FALSE;
    reply_.assign(bytes != nullptr ? bytes : "", size);
    replied_ = true;
    return TRUE;
  });
}

ControlClient::~ControlClient() = default;

HWND ControlClient::FindSimulator() { return FindWindowW(L"Norvane.Kelvo.IPC-Kelvo", nullptr); }

bool ControlClient::Send(const std::string& line, std::string* reply) {
  HWND simulator = FindSimulator();
  if (simulator == nullptr || window_.window() == nullptr) {
    if (reply != nullptr) *reply = "no simulator";
    return false;
  }
  replied_ = false;
  reply_.clear();
  // The reply comes back inside this call, before the simulator returns.
  window_.SendTo(simulator, line, kControlTag);
  if (!replied_) {
    if (reply != nullptr) *reply = "no reply";
    return false;
  }
  // A reply "1ok" means applied, with text "ok". A reply starting with any other byte, or an empty
  // one, means not applied.
  const bool applied = !reply_.empty() && reply_[0] == '1';
  if (reply != nullptr) *reply = reply_.empty() ? std::string() : reply_.substr(1);
  return applied;
}

}  // namespace messenger_sim
