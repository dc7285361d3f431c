#pragma once

// Pure readers of the messenger's reply contents: each takes the plaintext
// content of one reply and fills what the client reports. A content that is
// not a JSON object yields false and leaves the output untouched (the
// client then reports nothing). Missing or mistyped members keep their
// defaults.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

// What a 32-bit error field carries for a failure whose low 32 bits are all
// zero (2^32, for example): truncating would report it as success.
inline constexpr std::int32_t kUnrepresentableErrorCode = std::numeric_limits<std::int32_t>::min();

// The low 32 bits of `code`, except that a non-zero code never becomes 0
// (see kUnrepresentableErrorCode).
std::int32_t NarrowErrorCode(std::int64_t code);

struct KeyCodeReply {
  std::string code;
  std::int32_t expire_time = 0;
};

// "GET_KEYCODE": "code" (string) and "expire_time" (32-bit integer).
bool ParseKeyCodeReply(const std::string& content, KeyCodeReply* reply);

// "SELECT_CONTACTS": one node per element of "contacts", whatever its type;
// an element that is an object with a string "id" gives that id, any other
// element a node with an empty id. No "contacts" array gives an empty list.
bool ParseSelectContactsReply(const std::string& content, std::vector<ContactNode>* contacts);

// "SELECT_PRIVILEDGED_CONTACTS": the string elements of "open_user_id_list",
// "selected_ticket", "expires_in", "selected_user_count". Leaves error_code
// and error_message alone.
bool ParseSelectPrivilegedContactReply(const std::string& content, KVKSelectPrivilegedContactResp* resp);

// "SELECT_USER_DIAL_TICKET": the string elements of "login_open_userid",
// "selected_ticket", "expires_in". Leaves error_code and error_message alone.
bool ParseSelectUserDialTicketReply(const std::string& content, KVKSelectUserDialTicketResp* resp);

}  // namespace kvapi
