#pragma once

// The host's own part of the session handshake, as a meeting application
// plays it: it answers the module's view-model requests. The auth-code
// request (Handle code 1) is exchanged for a session key through the host's
// service (here the simulator's stand-in for it); the session-key request
// (Handle code 2) is answered with notification 560403 as soon as a key is
// known. Answers are given from the message loop, not inside Handle, as a
// host whose service answers asynchronously would.

#include <deque>
#include <string>
#include <vector>

#include "report.h"

namespace host_demo {

class HostSide {
 public:
  HostSide(Report* report, bool silent) : report_(*report), silent_(silent) {}
  ~HostSide();
  HostSide(const HostSide&) = delete;
  HostSide& operator=(const HostSide&) = delete;

  // Starts listening to view-model requests and link notifications.
  void Install();

  // Answers the requests received so far; called from the message loop.
  void AnswerRequests();

  struct LinkNotice {
    int id = 0;
    bool has_value = false;
    long long value = 0;
  };
  std::vector<LinkNotice> TakeLinkNotices();

 private:
  struct Request {
    int code = 0;
    std::string value;  // "auth_code" or "open_userid"
  };
  void OnHandle(int code, const std::string& value);
  void DeliverSessionKey();

  Report& report_;
  bool silent_;
  std::deque<Request> requests_;
  std::string session_key_;
  bool key_requested_ = false;
  std::vector<LinkNotice> link_notices_;
};

}  // namespace host_demo
