/*
 * Records what the client and wrapper report about key codes, then runs the test's optional hook
 * so the test can react at once.
 */
#include "support/fakes.h"

namespace kvapi_test {

void RecordingDelegate::FetchSession(const std::string& code, const kvapi::Status& status,
                                     const std::function<bool(const std::string&)>&) {
  codes.push_back(code);
  statuses.push_back(status);
  // An empty code marks a failed exchange, so the hook only ever sees real codes.
  if (!code.empty() && on_code) on_code(code);
}

void RecordingObserver::FetchSession(const std::string& code, const kvapi::Status& status,
                                     const std::function<bool(const std::string&)>& check) {
  sessions.push_back(SessionNotice{code, status, check});
  if (on_fetch) on_fetch();
}

}  // namespace kvapi_test
