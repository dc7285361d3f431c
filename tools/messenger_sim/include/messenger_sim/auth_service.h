#pragma once

// Stand-in for the host's own authorisation service: it turns the key code
// the messenger hands out into a session key. The messenger trusts the same
// derivation, so both ends agree on the key without talking to each other.
// Everything is deterministic, so a freshly started messenger can still read
// requests of a session set up with an earlier instance.

#include <string>

namespace messenger_sim {

class AuthService {
 public:
  // The key code the messenger issues to `login_id` of application `app_id`.
  static std::string KeyCodeFor(const std::string& app_id, const std::string& login_id);
  // The session key the host's service makes of a key code (32 characters).
  static std::string SessionKeyFor(const std::string& key_code);
  // Both steps at once.
  static std::string SessionKeyFor(const std::string& app_id, const std::string& login_id);
};

}  // namespace messenger_sim
