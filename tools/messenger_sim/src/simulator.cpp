/*
 * Simulates the messenger's side of a window-message protocol: hidden windows receive WM_COPYDATA,
 * and control lines are told apart from JSON request envelopes. A request is decrypted by trying
 * known session keys, then answered from the contact directory or through a person's picker. The
 * scripted behaviour then shapes the answer into errors, undecryptable content, or late or
 * duplicate delivery. Incoming envelopes and outgoing answers pass through recorder_, and late
 * answers wait in held_ until FlushHeld or FlushDue sends them. Stop drops held answers and makes
 * pending picker results be ignored.
 */
#include "messenger_sim/simulator.h"

#include <algorithm>
#include <utility>

#include <rapidjson/document.h>

#include "kelvo_sdk/json/json_reader.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/peer_window.h"
#include "process_scope.h"
#include "messenger_sim/wire.h"

namespace messenger_sim {
namespace {

constexpr wchar_t kIpcWindowClass[] = L"Norvane.Kelvo.IPC-Kelvo";
constexpr wchar_t kMainWindowClass[] = L"KelvoWindow";
constexpr wchar_t kMainWindowTitle[] = L"Kelvo";
constexpr wchar_t kAppWindowClass[] = L"Norvane.Kelvo.IPC-APP";

constexpr char kGetKeyCode[] = "GET_KEYCODE";
constexpr char kSchemaSelectContacts[] = "SCHEMA_SELECT_CONTACTS";
constexpr std::int32_t kKeyCodeExpireSeconds = 300;

// Empty items are skipped, and the order of first insertion is kept.
void AddUnique(std::vector<std::string>* list, const std::string& item) {
  if (item.empty()) return;
  if (std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

std::string KeyCodeReply(const std::string& code) {
  // For example, code "abc" gives {"code":"abc","expire_time":300}.
  return "{\"code\":\"" + code + "\",\"expire_time\":" + std::to_string(kKeyCodeExpireSeconds) + "}";
}

// Behaviours that still answer with the selection; the others replace it,
// so there is nothing for a person to choose.
bool PicksThrough(Action action) {
  return action == Action::kAnswer || action == Action::kLate || action == Action::kDuplicate;
}

}  // namespace

Simulator::Simulator() = default;

Simulator::~Simulator() { Stop(); }

bool Simulator::Start() {
  // While started, a second call returns true without creating windows again.
  if (started_) return true;
  ProcessScope process;
  RegisterWindowClass(kIpcWindowClass, &Simulator::WindowProc);
  RegisterWindowClass(kMainWindowClass, &Simulator::WindowProc);
  bool complete = true;
  auto create = [&](const wchar_t* window_class, const wchar_t* title) {
    HWND window = CreateOwnedWindow(window_class, title, nullptr, this);
    // Any failed creation makes Start return false, yet started_ is still set, so a later Stop or
    // SetWindowSet still tears down what was made.
    if (window == nullptr) complete = false;
    return window;
  };
  // kIpcOnly skips the main window and kMainOnly skips the IPC window; any other set creates both.
  if (window_set_ != WindowSet::kIpcOnly) main_window_ = create(kMainWindowClass, kMainWindowTitle);
  if (window_set_ != WindowSet::kMainOnly) ipc_window_ = create(kIpcWindowClass, kIpcWindowTitle);
  started_ = true;
  return complete;
}

void Simulator::Stop() {
  held_.clear();
  // A new shared int expires every weak_ptr held by an open picker continuation, so a result that
  // arrives after Stop is dropped instead of answered.
  picking_epoch_ = std::make_shared<int>(0);
  picking_ = 0;
  for (HWND* window : {&ipc_window_, &main_window_}) DestroyOwnedWindow(window);
  started_ = false;
}

void Simulator::SetWindowSet(WindowSet windows) {
  window_set_ = windows;
  // Before Start the set is only remembered; after it, the windows are rebuilt, which also drops
  // held answers and pending picks.
  if (!started_) return;
  Stop();
  Start();
}

void Simulator::OnLaunch(const std::string& /*url*/) {
  Start();
  if (announce_) Announce();
}

// The search runs among message-only windows by class, and the first match is used.
HWND Simulator::FindAppWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, kAppWindowClass, nullptr); }

bool Simulator::Announce() {
  HWND app = FindAppWindow();
  if (app == nullptr) return false;
  // Without a session key the push carries empty content; with one, it carries an encrypted empty
  // object.
  const std::string content = session_key_.empty() ? std::string() : EncryptContent(session_key_, "{}");
  // The push takes a new id from last_push_id_ and has error code 0.
  Deliver(app, WriteAnswer(++last_push_id_, kSchemaSelectContacts, 0, std::string(), content));
  return true;
}

void Simulator::TrustSessionKey(const std::string& key) {
  if (key.empty()) return;
  // Removing and then appending moves an existing key to the back, the newest place, so it is
  // tried first and the list never holds it twice.
  trusted_keys_.erase(std::remove(trusted_keys_.begin(), trusted_keys_.end(), key), trusted_keys_.end());
  trusted_keys_.push_back(key);
  session_key_ = key;
}

void Simulator::AddLogin(const std::string& login_id) { AddUnique(&logins_, login_id); }

std::vector<std::string> Simulator::CandidateKeys(const std::string& app_id) const {
  // Order: trusted keys newest first, then keys for issued key codes, then keys for every known
  // login and every open user id in the directory, with empties and duplicates dropped.
  std::vector<std::string> keys(trusted_keys_.rbegin(), trusted_keys_.rend());
  for (const auto& code : issued_codes_) AddUnique(&keys, AuthService::SessionKeyFor(code));
  std::vector<std::string> logins = logins_;
  for (const auto& id : directory_.OpenUserIds()) AddUnique(&logins, id);
  for (const auto& login : logins) AddUnique(&keys, AuthService::SessionKeyFor(app_id, login));
  return keys;
}

bool Simulator::DecryptRequest(const std::string& app_id, const std::string& encoded, std::string* plaintext,
                               std::string* key) const {
  // The trusted keys lead the candidates and almost always match: they are
  // tried before the rest of the list is derived (same order, same result).
  for (auto trusted = trusted_keys_.rbegin(); trusted != trusted_keys_.rend(); ++trusted) {
    if (DecryptContent(*trusted, encoded, plaintext)) {
      *key = *trusted;
      return true;
    }
  }
  for (const auto& candidate : CandidateKeys(app_id)) {
    // Trusted keys already failed in the first loop; skipping them avoids decrypting twice.
    if (std::find(trusted_keys_.begin(), trusted_keys_.end(), candidate) != trusted_keys_.end()) continue;
    if (DecryptContent(candidate, encoded, plaintext)) {
      *key = candidate;
      return true;
    }
  }
  return false;
}

LRESULT CALLBACK Simulator::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* simulator = OwnerOf<Simulator>(hwnd);
  // A zero lparam would be no COPYDATASTRUCT; such messages fall through to DefWindowProcW.
  if (simulator != nullptr && message == WM_COPYDATA && lparam != 0) {
    try {
      return simulator->OnCopyData(reinterpret_cast<HWND>(wparam), *reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    } catch (...) {
      return FALSE;
    }
  }
  if (simulator != nullptr && message == WM_CLOSE) {
    // Closing the messenger ends it; the executable leaves its loop.
    if (simulator->quit_handler_) simulator->quit_handler_();
    // Returning here keeps DefWindowProcW from destroying the window in its default WM_CLOSE
    // handling.
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Simulator::OnCopyData(HWND sender, const COPYDATASTRUCT& data) {
  std::string bytes;
  // A null or zero-length payload becomes an empty string, not an error.
  if (data.lpData != nullptr && data.cbData != 0) bytes.assign(static_cast<const char*>(data.lpData), data.cbData);
  // dwData tells control lines from request envelopes; both return TRUE to the sender whatever
  // their outcome.
  if (data.dwData == kControlTag) {
    OnControl(sender, bytes);
    return TRUE;
  }
  OnRequest(sender, bytes);
  return TRUE;
}

void Simulator::OnControl(HWND sender, const std::string& line) {
  std::string reply;
  const bool ok = Apply(line, &reply);
  // A sender that is no window just does not get the reply.
  if (sender == nullptr) return;
  // First byte: '1' applied, '0' refused; the rest is the answer.
  const std::string text = (ok ? "1" : "0") + reply;
  SendCopyData(sender, ipc_window_, text, kControlReplyTag);
}

void Simulator::OnRequest(HWND sender, const std::string& envelope) {
  // The envelope is recorded and counted even when it does not parse.
  recorder_.Record(Direction::kIn, envelope);
  ++requests_received_;
  IncomingRequest request;
  // An envelope that does not parse gets no answer, since it has no reqid to answer.
  if (!ReadRequest(envelope, &request)) return;
  const Behaviour behaviour = script_.Take(request.command);
  // No-answer still uses up its scripted behaviour, so the next request gets the one after it.
  if (behaviour.action == Action::kNoAnswer) return;

  std::int64_t error_code = 0;
  std::string error_message;
  std::string reply;  // plaintext content
  std::string key;    // empty: the content travels in plain
  const bool plain = IsPlainCommand(request.command);
  // GET_KEYCODE is checked before the other plain commands because it has its own reply.
  if (request.command == kGetKeyCode) {
    rapidjson::Document content(nullptr, kvapi::kJsonStackCapacity);
    std::string app_id = request.app_id;
    std::string login;
    if (!kvapi::ParseJson(request.content, &content)) {
      error_code = kErrorBadRequest;
      error_message = "content is not a JSON object";
    } else {
      // The content's appid is used only when the envelope has none.
      if (app_id.empty()) kvapi::GetJsonString(content, "appid", &app_id);
      kvapi::GetJsonString(content, "loginid", &login);
      const std::string code = AuthService::KeyCodeFor(app_id, login);
      // The code and login are kept so CandidateKeys can later derive the session key a host will
      // use with them.
      AddUnique(&issued_codes_, code);
      AddUnique(&logins_, login);
      reply = KeyCodeReply(code);
    }
  } else if (plain) {
    reply = "{}";
  } else {
    std::string request_plaintext;
    if (!DecryptRequest(request.app_id, request.content, &request_plaintext, &key)) {
      error_code = kErrorNoSession;
      error_message = "session key not accepted";
    } else {
      // The matching key becomes the session key, so later Announce pushes are encrypted with it.
      session_key_ = key;
      const bool selection = ContactDirectory::IsSelection(request.command);
      // The picker answers later through SendAnswer, so this path returns without answering now.
      if (selection && picker_ && PicksThrough(behaviour.action)) {
        AskPicker(sender, request, behaviour, request_plaintext, key);
        return;
      }
      if (selection) {
        reply = directory_.SelectionReply(request.command);
      } else if (request.command == "OPEN_EXISTED_CHAT_WITH_MSG") {
        reply.clear();  // the messenger opens the chat; an empty content is its success
      } else {
        error_code = kErrorUnknownCommand;
        error_message = "unknown command";
      }
    }
  }

  // Error results also pass through SendAnswer, so scripted behaviours still apply to them.
  SendAnswer(sender, request, behaviour, error_code, std::move(error_message), std::move(reply), key);
}

void Simulator::SendAnswer(HWND sender, const IncomingRequest& request, const Behaviour& behaviour,
                           std::int64_t error_code, std::string error_message, std::string reply,
                           const std::string& key) {
  const bool plain = IsPlainCommand(request.command);
  // Envelope errors replace the result with the scripted code and empty content; content errors
  // clear the envelope code and put an error object in the content instead.
  switch (behaviour.action) {
    case Action::kEnvelopeError:
      error_code = behaviour.error_code;
      error_message = behaviour.error_message;
      reply.clear();
      break;
    case Action::kContentError:
      error_code = 0;
      error_message.clear();
      reply = ErrorObject(behaviour.error_code, behaviour.error_message);
      break;
    default:
      break;
  }

  std::string content;
  if (behaviour.action == Action::kUndecryptable) {
    error_code = 0;
    error_message.clear();
    // Plain commands are not decrypted: send what no parser takes.
    content = plain ? std::string("\x01not json") : EncryptContent("sim-undecryptable:" + key, "{\"x\":1}");
  } else if (error_code != 0 && behaviour.action != Action::kContentError) {
    content.clear();
  } else if (plain || key.empty()) {
    content = reply;
  } else {
    content = EncryptContent(key, reply);
  }

  const std::string answer = WriteAnswer(request.reqid, request.command, error_code, error_message, content);
  if (behaviour.action == Action::kLate) {
    // The late answer is built now, with this moment's key and reply; only its delivery waits
    // late_delay_.
    held_.push_back({sender, answer, std::chrono::steady_clock::now() + late_delay_});
    return;
  }
  Deliver(sender, answer);
  // Duplicate sends the same envelope twice, with the same respid.
  if (behaviour.action == Action::kDuplicate) Deliver(sender, answer);
}

void Simulator::Deliver(HWND target, const std::string& envelope) {
  if (target == nullptr) return;
  // Only what reaches a window is recorded. The send itself tells whether
  // the target exists (a round trip to the window system saved per answer);
  // a record file cannot take a line back, so with one the target is asked
  // first.
  const bool ask_first = recorder_.writing_file();
  if (ask_first && !IsWindow(target)) return;
  // Recorded before sending: the answer's receiver may send the next
  // request from inside this SendMessageW.
  recorder_.Record(Direction::kOut, envelope);
  SetLastError(0);
  // The sender handle is the IPC window when there is one, else the main window, so a main-only
  // set still names a sender.
  const LRESULT result = SendCopyData(target, ipc_window_ != nullptr ? ipc_window_ : main_window_, envelope);
  // Not delivered: nothing else can have been recorded meanwhile.
  if (!ask_first && result == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE && !IsWindow(target)) {
    recorder_.DropLast();
  }
}

std::size_t Simulator::FlushHeld() {
  // Taken out first: an answer may cause a new request that is held too.
  std::vector<HeldAnswer> held = std::exchange(held_, {});
  for (const auto& answer : held) Deliver(answer.target, answer.envelope);
  // The count covers answers attempted, including ones whose target was gone.
  return held.size();
}

std::size_t Simulator::FlushDue(std::chrono::steady_clock::time_point now) {
  std::vector<HeldAnswer> due;
  // stable_partition keeps both groups in their order: with dues 5, 1, 3 and now 3, the answer due
  // at 5 stays held and 1 then 3 are sent.
  auto split = std::stable_partition(held_.begin(), held_.end(), [now](const HeldAnswer& a) { return a.due > now; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(held_.end()));
  // Erased before delivery, as in FlushHeld, so answers held during delivery are kept.
  held_.erase(split, held_.end());
  for (const auto& answer : due) Deliver(answer.target, answer.envelope);
  return due.size();
}

bool Simulator::NextDue(std::chrono::steady_clock::time_point* when) const {
  // When nothing is held, *when is left untouched.
  if (held_.empty()) return false;
  auto earliest = held_.front().due;
  // All entries are scanned because insertion order need not follow due time when late_delay_
  // changes.
  for (const auto& answer : held_) earliest = std::min(earliest, answer.due);
  *when = earliest;
  return true;
}

LRESULT Simulator::SendToApp(const std::string& bytes) { return SendTo(FindAppWindow(), bytes); }

LRESULT Simulator::SendTo(HWND app, const std::string& bytes) {
  if (app == nullptr) return 0;
  // Unlike Deliver, this always records before sending and never takes the record back.
  recorder_.Record(Direction::kOut, bytes);
  return SendCopyData(app, ipc_window_ != nullptr ? ipc_window_ : main_window_, bytes);
}

}  // namespace messenger_sim
