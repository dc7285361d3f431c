// The C host's copy of the stand-in service must make the keys the
// simulator trusts.

#include <gtest/gtest.h>

#include <string>

#include "auth_stand_in.h"
#include "messenger_sim/auth_service.h"

namespace {

TEST(CHostAuthStandIn, MakesTheSimulatorsSessionKeys) {
  for (const std::string& code :
       {std::string(), std::string("kc0123456789abcdef"), messenger_sim::AuthService::KeyCodeFor("app-kv", "ou-alice"),
        std::string("\xc3\xa9\xff-utf8-and-high-bytes")}) {
    SCOPED_TRACE(code);
    char key[C_HOST_SESSION_KEY_SIZE];
    c_host_session_key_for(code.c_str(), key);
    EXPECT_EQ(std::string(key), messenger_sim::AuthService::SessionKeyFor(code));
  }
}

}  // namespace
