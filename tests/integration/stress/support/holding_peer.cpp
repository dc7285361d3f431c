/*
 * Acts as an in-process messenger that answers only on demand. Both window classes share one
 * window procedure, which turns each WM_COPYDATA message into a call to OnRequest. OnRequest
 * counts every message in received_ but keeps only those that parse with a nonzero reqid, storing
 * them in held_. Tests then pick held requests and reply through Answer, which builds the text
 * with AnswerEnvelope and sends it with SendEnvelope from the IPC window. Announce sends
 * unsolicited messages along the same path.
 */
#include "support/holding_peer.h"

#include <utility>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/json/json_value.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/peer_window.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/wire.h"

namespace reliability {
namespace {

using messenger_sim::CreateOwnedWindow;
using messenger_sim::DestroyOwnedWindow;
using messenger_sim::EncryptContent;
using messenger_sim::IsPlainCommand;
using messenger_sim::WriteAnswer;

constexpr wchar_t kPeerClass[] = L"Norvane.Kelvo.IPC-Kelvo";
constexpr wchar_t kMainClass[] = L"KelvoWindow";
constexpr wchar_t kMainTitle[] = L"Kelvo";
// Undecryptable answers are encrypted under this key rather than the session key the peer was
// built with, so the client cannot decrypt them.
const std::string kStrangerKey = "a key nobody gave the client";

// The reply content a real messenger gives for each command, tagged so the
// callback can tell whose answer it got.
std::string ReplyContent(const HeldRequest& request) {
  // For request id 42 the tag is "r42"; it becomes the contact id or ticket, and "ou-r42" becomes
  // the single open user id.
  const std::string tag = HoldingPeer::TagFor(request.id);
  kvapi::JsonDocument document;
  auto reply = document.CreateObject();
  // This branch returns before the document is used; only the other commands go through the
  // builder.
  if (request.command == kvapi::kCommandSelectContacts) {
    // An array of objects, which the builder cannot append; the tag needs no escaping.
    return "{\"contacts\":[{\"id\":\"" + tag + "\"}]}";
  }
  if (request.command == kvapi::kCommandSelectPrivilegedContacts) {
    auto ids = document.CreateArray();
    ids->AddString("ou-" + tag);
    reply->SetValue("open_user_id_list", ids);
    reply->SetString("selected_ticket", tag);
    reply->SetInt("expires_in", 7200);
    reply->SetInt("selected_user_count", 1);
  } else if (request.command == kvapi::kCommandSelectUserDialTicket) {
    auto ids = document.CreateArray();
    ids->AddString("ou-" + tag);
    reply->SetValue("login_open_userid", ids);
    reply->SetString("selected_ticket", tag);
    reply->SetInt("expires_in", 7200);
  } else if (request.command == kvapi::kCommandGetKeyCode) {
    reply->SetString("code", tag);
    reply->SetInt("expire_time", 300);
  }
  // A command not matched above gets an empty object.
  return kvapi::ToString(reply);
}

}  // namespace

// The owner pointer passed when each window is created is how WindowProc finds this peer again.
HoldingPeer::HoldingPeer(std::string key) : key_(std::move(key)) {
  messenger_sim::RegisterWindowClass(kPeerClass, &HoldingPeer::WindowProc);
  messenger_sim::RegisterWindowClass(kMainClass, &HoldingPeer::WindowProc);
}

HoldingPeer::~HoldingPeer() { Stop(); }

// Windows that already exist are kept. The result is true only when every window asked for exists.
bool HoldingPeer::Start(bool with_main) {
  if (ipc_window_ == nullptr) ipc_window_ = CreateOwnedWindow(kPeerClass, messenger_sim::kIpcWindowTitle, nullptr, this);
  if (with_main && main_window_ == nullptr) main_window_ = CreateOwnedWindow(kMainClass, kMainTitle, nullptr, this);
  return ipc_window_ != nullptr && (!with_main || main_window_ != nullptr);
}

bool HoldingPeer::StartMainOnly() {
  // The IPC window is destroyed first, so that only the main window is left.
  DestroyOwnedWindow(&ipc_window_);
  if (main_window_ == nullptr) main_window_ = CreateOwnedWindow(kMainClass, kMainTitle, nullptr, this);
  return main_window_ != nullptr;
}

void HoldingPeer::Stop() {
  DestroyOwnedWindow(&ipc_window_);
  DestroyOwnedWindow(&main_window_);
}

std::string HoldingPeer::TagFor(std::int64_t id) { return "r" + std::to_string(id); }

LRESULT CALLBACK HoldingPeer::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* peer = messenger_sim::OwnerOf<HoldingPeer>(hwnd);
  // A WM_COPYDATA message to a window with no owner falls through to default handling. wparam
  // carries the sender's window, which later becomes the reply target.
  if (message == WM_COPYDATA && peer != nullptr) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data != nullptr && data->lpData != nullptr) {
      peer->OnRequest(reinterpret_cast<HWND>(wparam),
                      std::string(static_cast<const char*>(data->lpData), data->cbData));
    }
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void HoldingPeer::OnRequest(HWND sender, const std::string& envelope) {
  // Counting happens before parsing, so received_ includes malformed envelopes. Envelopes that
  // cannot be read, or that have reqid 0, are never held and so can never be answered.
  ++received_;
  messenger_sim::IncomingRequest incoming;
  if (!messenger_sim::ReadRequest(envelope, &incoming) || incoming.reqid == 0) return;
  HeldRequest request;
  request.sender = sender;
  request.id = incoming.reqid;
  request.command = incoming.command;
  // Content is decrypted with the current key_, so a set_key call changes how every later request
  // is read.
  request.content =
      IsPlainCommand(incoming.command) ? incoming.content : messenger_sim::DecryptText(key_, incoming.content);
  held_.push_back(std::move(request));
}

std::string HoldingPeer::AnswerEnvelope(const HeldRequest& request, AnswerKind kind) const {
  const bool plain = IsPlainCommand(request.command);
  switch (kind) {
    case AnswerKind::kEnvelopeError:
      return WriteAnswer(request.id, request.command, kEnvelopeErrorCode, "busy", std::string());
    case AnswerKind::kUndecryptable:
      // A plain command has no encryption to break, so its content is made unparseable text
      // instead.
      return WriteAnswer(request.id, request.command, 0, std::string(),
                         plain ? "not json" : EncryptContent(kStrangerKey, ReplyContent(request)));
    case AnswerKind::kNormal:
    default: {
      const std::string content = ReplyContent(request);
      return WriteAnswer(request.id, request.command, 0, std::string(), plain ? content : EncryptContent(key_, content));
    }
  }
}

LRESULT HoldingPeer::Answer(const HeldRequest& request, AnswerKind kind) {
  return SendEnvelope(request.sender, AnswerEnvelope(request, kind));
}

LRESULT HoldingPeer::SendEnvelope(HWND target, const std::string& envelope) {
  return messenger_sim::SendCopyData(target, ipc_window_, envelope);
}

LRESULT HoldingPeer::Announce(HWND target, std::int64_t respid) {
  // The respid is written where a request id would go, and the content is an encrypted empty JSON
  // object.
  return SendEnvelope(target, WriteAnswer(respid, kvapi::kCommandSchemaSelectContacts, 0, std::string(),
                                          EncryptContent(key_, "{}")));
}

HWND FindAppWindow() { return messenger_sim::Simulator::FindAppWindow(); }

}  // namespace reliability
