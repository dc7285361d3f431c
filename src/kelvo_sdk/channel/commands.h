#pragma once

// Names shared by the client and the channel: the messenger's commands, the
// envelope keys, the window classes and the launch URL. The texts are the
// messenger's own and must stay byte for byte as they are.

#include <cstdint>

namespace kvapi {

// Commands.
inline constexpr char kCommandGetKeyCode[] = "GET_KEYCODE";
inline constexpr char kCommandSelectContacts[] = "SELECT_CONTACTS";
inline constexpr char kCommandSelectPrivilegedContacts[] = "SELECT_PRIVILEDGED_CONTACTS";
inline constexpr char kCommandSelectUserDialTicket[] = "SELECT_USER_DIAL_TICKET";
inline constexpr char kCommandSchemaSelectContacts[] = "SCHEMA_SELECT_CONTACTS";
inline constexpr char kCommandOpenExistedChatWithMsg[] = "OPEN_EXISTED_CHAT_WITH_MSG";
inline constexpr char kCommandJsApiTransfer[] = "PG_JSAPI_TRANSFRER";

// Envelope keys.
inline constexpr char kKeyReqId[] = "reqid";
inline constexpr char kKeyAppId[] = "app_id";
inline constexpr char kKeyCommand[] = "command";
inline constexpr char kKeyAutoRenewSk[] = "auto_renew_sk";
inline constexpr char kKeyContent[] = "content";
inline constexpr char kKeyRespId[] = "respid";
inline constexpr char kKeyErrorCode[] = "error_code";
inline constexpr char kKeyErrorMessage[] = "error_message";
inline constexpr char kKeyNewSkContent[] = "new_sk_content";
inline constexpr char kKeyNewSk[] = "new_sk";

// Windows. The library's window is message-only; the messenger's IPC window
// and main window are top-level and found with FindWindowW.
inline constexpr wchar_t kAppIpcWindowClass[] = L"Norvane.Kelvo.IPC-APP";
inline constexpr wchar_t kPeerIpcWindowClass[] = L"Norvane.Kelvo.IPC-Kelvo";
inline constexpr wchar_t kPeerMainWindowClass[] = L"KelvoWindow";
inline constexpr wchar_t kPeerMainWindowTitle[] = L"Kelvo";

// Starting the messenger.
inline constexpr char kLaunchVerb[] = "open";
inline constexpr char kLaunchUrl[] = "kelvo://thirdapp?action=selectcontact";

// Codes the library puts into a Status itself, all in one place. Each is
// distinct from what the messenger sends (its own errors, 630002 for a
// session it does not accept) and from the host bridge's session codes.
inline constexpr std::int64_t kStatusOk = 0;
// The messenger's main window exists but its IPC window does not.
inline constexpr std::int64_t kStatusPeerIpcMissing = 4;
// An answer whose content is missing, does not decrypt or is not a JSON
// object, also when the reply reader finds nothing readable in it.
inline constexpr std::int64_t kStatusBadContent = 630001;
// A selection attempted before a session key was set (same code).
inline constexpr std::int64_t kStatusNoSessionKey = 630001;
// The messenger was not running and could not be started (its URL scheme
// is not registered, or the system refused to open it).
inline constexpr std::int64_t kStatusLaunchFailed = 630005;
// The messenger went away (its IPC window was destroyed, its process ended)
// before answering a pending request.
inline constexpr std::int64_t kStatusPeerGone = 630006;
// While the messenger was starting, a later operation took over the one
// repeat that its announcement runs.
inline constexpr std::int64_t kStatusReplaced = 630007;
// The client was closed (or the library unloaded) before the answer came.
inline constexpr std::int64_t kStatusCancelled = 630008;
// The messenger was started but did not announce itself before the launch
// deadline.
inline constexpr std::int64_t kStatusLaunchTimeout = 630009;

}  // namespace kvapi
