#pragma once

// Records that cross the library boundary between the host and the messenger
// client. Field order and types are part of the exported interface.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_export.h"

namespace kvapi {

// The signed identity the host supplies; forwarded to the messenger unchanged.
struct Config {
  std::string appid;
  std::string open_userid;
  std::string signature;
  std::string state;
  std::string noncestr;
  std::int32_t timestamp = 0;
};

// Result of one exchange with the messenger. 0 is success.
struct Status {
  std::int64_t error_code = 0;
  std::string error_message;
};

struct ContactNode {
  std::string id;
  std::int32_t type = 0;
  std::string extra;
};

struct KVKSelectPrivilegedContactReq {
  std::string login_open_userid;
  std::vector<std::string> selected_open_user_ids;
  std::vector<std::string> selected_tickets;
  std::int64_t hwnd = 0;
};

// The Resp records carry the exchange's 64-bit status code in 32 bits: its
// low 32 bits, except that a failure whose low 32 bits are all zero (2^32,
// for example) arrives as INT32_MIN rather than as 0, which means success.
struct KVKSelectPrivilegedContactResp {
  std::vector<std::string> open_user_id_list;
  std::string selected_ticket;
  std::int32_t expires_in = 0;
  std::int32_t selected_user_count = 0;
  std::int32_t error_code = 0;
  std::string error_message;
};

struct KVKSelectUserDialTicketReq {
  std::string login_open_userid;
  std::string meeting_id;
};

struct KVKSelectUserDialTicketResp {
  std::vector<std::string> login_open_userid;
  std::string selected_ticket;
  std::int32_t expires_in = 0;
  std::int32_t error_code = 0;
  std::string error_message;
};

// Nothing in this library builds or reads these; they only appear in the
// signature of ClientDelegate::SendHttpRequest.
struct HttpRequest {};
struct HttpResponse {};

// The client's owner. Slot order is part of the exported interface.
class KELVO_SDK_API ClientDelegate {
 public:
  virtual void SendHttpRequest(const HttpRequest& request,
                               const std::function<void(const HttpResponse&)>& completion) = 0;
  virtual void FetchSession(const std::string& code, const Status& status,
                            const std::function<bool(const std::string&)>& check) = 0;
  virtual void OnSessionKeyDidUpdate() = 0;
  virtual void OnKelvoLaunch() = 0;
  virtual ~ClientDelegate() = default;
};

}  // namespace kvapi
