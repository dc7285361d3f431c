#pragma once

// The "content" texts the client sends: one compact JSON object per request,
// members in the order the messenger expects.

#include <cstdint>
#include <string>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

// "GET_KEYCODE": appid, loginid, noncestr, signature, state, timestamp.
// The open user id goes out as "loginid"; there is no "request_time".
std::string BuildKeyCodeContent(const Config& config);

// "SELECT_CONTACTS": the identity members and "request_time".
std::string BuildSelectContactsContent(const Config& config, std::int64_t request_time);

// "SELECT_PRIVILEDGED_CONTACTS": the identity members, "request_time", then
// "hwnd", "selected_tickets" and "selected_open_user_ids". The record's
// login_open_userid is not sent.
std::string BuildSelectPrivilegedContactContent(const Config& config,
                                                const KVKSelectPrivilegedContactReq& request,
                                                std::int64_t request_time);

// "SELECT_USER_DIAL_TICKET": the identity members, "request_time", then
// "login_open_userid" and "meeting_id".
std::string BuildSelectUserDialTicketContent(const Config& config,
                                             const KVKSelectUserDialTicketReq& request,
                                             std::int64_t request_time);

}  // namespace kvapi
