#include "support/holding_peer.h"

#include <utility>

#include <rapidjson/document.h>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/json/json_value.h"
#include "kelvo_sdk/cipher/payload_cipher.h"

namespace reliability {
namespace {

constexpr wchar_t kPeerClass[] = L"Norvane.Kelvo.IPC-Kelvo";
constexpr wchar_t kMainClass[] = L"KelvoWindow";
constexpr wchar_t kMainTitle[] = L"Kelvo";
constexpr wchar_t kAppClass[] = L"Norvane.Kelvo.IPC-APP";
const std::string kStrangerKey = "a key nobody gave the client";

void RegisterPeerClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);  // fails harmlessly when registered already
}

HWND CreatePeerWindow(const wchar_t* class_name, const wchar_t* title, void* owner) {
  HWND window = CreateWindowExW(0, class_name, title, 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

std::string Encrypt(const std::string& key, const std::string& plaintext) {
  std::string encoded;
  kvapi::PayloadCipher(key).Encrypt(plaintext, &encoded);
  return encoded;
}

// The reply content a real messenger gives for each command, tagged so the
// callback can tell whose answer it got.
std::string ReplyContent(const HeldRequest& request) {
  const std::string tag = HoldingPeer::TagFor(request.id);
  kvapi::JsonDocument document;
  auto reply = document.CreateObject();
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
  return kvapi::ToString(reply);
}

}  // namespace

HoldingPeer::HoldingPeer(std::string key) : key_(std::move(key)) {
  RegisterPeerClass(kPeerClass, &HoldingPeer::WindowProc);
  RegisterPeerClass(kMainClass, &HoldingPeer::WindowProc);
}

HoldingPeer::~HoldingPeer() { Stop(); }

bool HoldingPeer::Start(bool with_main) {
  if (ipc_window_ == nullptr) ipc_window_ = CreatePeerWindow(kPeerClass, L"Kelvo IPC", this);
  if (with_main && main_window_ == nullptr) main_window_ = CreatePeerWindow(kMainClass, kMainTitle, this);
  return ipc_window_ != nullptr && (!with_main || main_window_ != nullptr);
}

bool HoldingPeer::StartMainOnly() {
  if (ipc_window_ != nullptr) {
    DestroyWindow(ipc_window_);
    ipc_window_ = nullptr;
  }
  if (main_window_ == nullptr) main_window_ = CreatePeerWindow(kMainClass, kMainTitle, this);
  return main_window_ != nullptr;
}

void HoldingPeer::Stop() {
  if (ipc_window_ != nullptr) DestroyWindow(ipc_window_);
  if (main_window_ != nullptr) DestroyWindow(main_window_);
  ipc_window_ = nullptr;
  main_window_ = nullptr;
}

std::string HoldingPeer::TagFor(std::int64_t id) { return "r" + std::to_string(id); }

LRESULT CALLBACK HoldingPeer::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* peer = reinterpret_cast<HoldingPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
  ++received_;
  rapidjson::Document document;
  document.Parse(envelope.c_str());
  if (!document.IsObject()) return;
  HeldRequest request;
  request.sender = sender;
  auto id = document.FindMember(kvapi::kKeyReqId);
  auto command = document.FindMember(kvapi::kKeyCommand);
  auto content = document.FindMember(kvapi::kKeyContent);
  if (id == document.MemberEnd() || !id->value.IsInt64()) return;
  request.id = id->value.GetInt64();
  if (command != document.MemberEnd() && command->value.IsString()) request.command = command->value.GetString();
  if (content != document.MemberEnd() && content->value.IsString()) request.content = content->value.GetString();
  if (!kvapi::IsPlainCommand(request.command)) {
    std::string plaintext;
    kvapi::PayloadCipher(key_).Decrypt(request.content, &plaintext);
    request.content = std::move(plaintext);
  }
  held_.push_back(std::move(request));
}

std::string HoldingPeer::AnswerEnvelope(const HeldRequest& request, AnswerKind kind) const {
  kvapi::JsonDocument document;
  auto envelope = document.CreateObject();
  envelope->SetInt64(kvapi::kKeyRespId, request.id);
  envelope->SetString(kvapi::kKeyCommand, request.command);
  const bool plain = kvapi::IsPlainCommand(request.command);
  switch (kind) {
    case AnswerKind::kNormal: {
      const std::string content = ReplyContent(request);
      envelope->SetInt64(kvapi::kKeyErrorCode, 0);
      envelope->SetString(kvapi::kKeyContent, plain ? content : Encrypt(key_, content));
      break;
    }
    case AnswerKind::kEnvelopeError:
      envelope->SetInt64(kvapi::kKeyErrorCode, kEnvelopeErrorCode);
      envelope->SetString(kvapi::kKeyErrorMessage, "busy");
      envelope->SetString(kvapi::kKeyContent, "");
      break;
    case AnswerKind::kUndecryptable:
      envelope->SetInt64(kvapi::kKeyErrorCode, 0);
      envelope->SetString(kvapi::kKeyContent, plain ? "not json" : Encrypt(kStrangerKey, ReplyContent(request)));
      break;
  }
  return kvapi::ToString(envelope);
}

LRESULT HoldingPeer::Answer(const HeldRequest& request, AnswerKind kind) {
  return SendEnvelope(request.sender, AnswerEnvelope(request, kind));
}

LRESULT HoldingPeer::SendEnvelope(HWND target, const std::string& envelope) {
  COPYDATASTRUCT data = {};
  data.cbData = static_cast<DWORD>(envelope.size());
  data.lpData = const_cast<char*>(envelope.data());
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(ipc_window_), reinterpret_cast<LPARAM>(&data));
}

LRESULT HoldingPeer::Announce(HWND target, std::int64_t respid) {
  kvapi::JsonDocument document;
  auto envelope = document.CreateObject();
  envelope->SetInt64(kvapi::kKeyRespId, respid);
  envelope->SetString(kvapi::kKeyCommand, kvapi::kCommandSchemaSelectContacts);
  envelope->SetString(kvapi::kKeyContent, Encrypt(key_, "{}"));
  return SendEnvelope(target, kvapi::ToString(envelope));
}

HWND FindAppWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, kAppClass, nullptr); }

}  // namespace reliability
