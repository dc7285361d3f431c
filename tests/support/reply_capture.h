#pragma once

// What a channel callback saw, for the channel suites in and across processes.

#include <string>
#include <utility>

#include "kelvo_sdk/channel/client_ipc.h"

namespace kvapi_test {

struct Reply {
  int calls = 0;
  kvapi::Status status;
  std::string content;
};

inline kvapi::ResponseCallback Capture(Reply* reply) {
  return [reply](kvapi::Status status, const std::string& content) {
    ++reply->calls;
    reply->status = std::move(status);
    reply->content = content;
  };
}

}  // namespace kvapi_test
