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

// Codes the transport puts into a Status itself.
inline constexpr std::int64_t kStatusOk = 0;
inline constexpr std::int64_t kStatusPeerIpcMissing = 4;
inline constexpr std::int64_t kStatusBadContent = 630001;

}  // namespace kvapi
