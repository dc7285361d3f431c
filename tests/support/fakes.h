#pragma once

// The host's side of the client, faked once for every suite: a delegate of
// the working client and an observer of the public wrapper, both recording
// what they are told.

#include <functional>
#include <string>
#include <vector>

#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvapi/types.h"

namespace kvapi_test {

// What the client told its owner.
class RecordingDelegate : public kvapi::ClientDelegate {
 public:
  void SendHttpRequest(const kvapi::HttpRequest&, const std::function<void(const kvapi::HttpResponse&)>&) override {}
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnSessionKeyDidUpdate() override { ++key_updates; }
  void OnKelvoLaunch() override { ++launches; }

  std::vector<std::string> codes;         // every key code, "" for a failed exchange
  std::vector<kvapi::Status> statuses;    // and its status
  int key_updates = 0;
  int launches = 0;
  // Runs inside FetchSession with a non-empty code, after it was recorded
  // (a host answering the key code at once).
  std::function<void(const std::string& code)> on_code;
};

struct SessionNotice {
  std::string code;
  kvapi::Status status;
  std::function<bool(const std::string&)> check;
};

// What the wrapper told one observer.
class RecordingObserver : public KVClinetWrapperEvent {
 public:
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>& check) override;
  void OnKelvoLaunch() override { ++launches; }

  std::vector<SessionNotice> sessions;
  int launches = 0;
  // Runs inside FetchSession, after it was recorded.
  std::function<void()> on_fetch;
};

}  // namespace kvapi_test
