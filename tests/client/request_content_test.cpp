/*
 * Pins the exact JSON text the request builders produce, member order included, and the
 * replaceable clock behind request_time. Every build starts from the same Config. The key-code
 * content sends open_userid under the name loginid and carries no request_time. Each selection
 * content starts with the shared kIdentity members, then request_time, then its own members.
 */
#include "kelvo_sdk/client/request_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "kelvo_sdk/client/unix_time.h"

namespace kvapi {
namespace {

Config SampleConfig() {
  Config config;
  config.appid = "app-1";
  config.open_userid = "ou-1";
  config.signature = "sig";
  config.state = "st";
  config.noncestr = "nonce";
  config.timestamp = -5;
  return config;
}

// Shared prefix of every selection content: open_userid keeps its own name and timestamp is
// written as a raw integer, so -5 appears as is.
const char kIdentity[] = R"("appid":"app-1","open_userid":"ou-1","noncestr":"nonce","signature":"sig","state":"st","timestamp":-5)";

TEST(BuildKeyCodeContent, SixMembersInOrderWithLoginIdAndNoRequestTime) {
  EXPECT_EQ(BuildKeyCodeContent(SampleConfig()),
            R"({"appid":"app-1","loginid":"ou-1","noncestr":"nonce","signature":"sig","state":"st","timestamp":-5})");
  EXPECT_EQ(BuildKeyCodeContent(Config{}),
            R"({"appid":"","loginid":"","noncestr":"","signature":"","state":"","timestamp":0})");
}

TEST(BuildSelectContactsContent, IdentityThenRequestTime) {
  // request_time is written as given, up to the int64 maximum, with no clamping.
  EXPECT_EQ(BuildSelectContactsContent(SampleConfig(), 1700000000),
            std::string("{") + kIdentity + R"(,"request_time":1700000000})");
  EXPECT_EQ(BuildSelectContactsContent(SampleConfig(), std::numeric_limits<std::int64_t>::max()),
            std::string("{") + kIdentity + R"(,"request_time":9223372036854775807})");
}

// The request's login_open_userid is never sent for this command, and no loginid member appears.
// hwnd is written as a full 64-bit number: 1 << 40 gives 1099511627776. Empty vectors still appear
// as [].
TEST(BuildSelectPrivilegedContactContent, TicketsBeforeUserIdsAndNoLoginId) {
  KVKSelectPrivilegedContactReq request;
  request.login_open_userid = "never-sent";
  request.selected_open_user_ids = {"u1", "u2"};
  request.selected_tickets = {"t1"};
  request.hwnd = std::int64_t{1} << 40;
  const std::string content = BuildSelectPrivilegedContactContent(SampleConfig(), request, 42);
  EXPECT_EQ(content, std::string("{") + kIdentity +
                         R"(,"request_time":42,"hwnd":1099511627776,"selected_tickets":["t1"],)"
                         R"("selected_open_user_ids":["u1","u2"]})");
  EXPECT_EQ(content.find("never-sent"), std::string::npos);
  EXPECT_EQ(content.find("loginid"), std::string::npos);

  EXPECT_EQ(BuildSelectPrivilegedContactContent(SampleConfig(), KVKSelectPrivilegedContactReq{}, 1),
            std::string("{") + kIdentity +
                R"(,"request_time":1,"hwnd":0,"selected_tickets":[],"selected_open_user_ids":[]})");
}

TEST(BuildSelectUserDialTicketContent, LoginIdAndMeetingAfterRequestTime) {
  // Both request strings follow request_time, login id first, then meeting id.
  KVKSelectUserDialTicketReq request{"login-7", "meeting-9"};
  EXPECT_EQ(BuildSelectUserDialTicketContent(SampleConfig(), request, 7),
            std::string("{") + kIdentity + R"(,"request_time":7,"login_open_userid":"login-7","meeting_id":"meeting-9"})");
}

TEST(BuildRequestContent, StringsAreEscapedAndCutAtZeroBytes) {
  Config config;
  config.appid = "a\"b\\c\n";
  config.open_userid = std::string("ou\0tail", 7);
  config.signature = "\xc3\xa9";
  EXPECT_EQ(BuildKeyCodeContent(config),
            "{\"appid\":\"a\\\"b\\\\c\\n\",\"loginid\":\"ou\",\"noncestr\":\"\",\"signature\":\"\xc3\xa9\","
            "\"state\":\"\",\"timestamp\":0}");
}

std::int64_t FixedClock() { return 123; }

TEST(UnixTime, SourceCanBeReplacedAndRestored) {
  // SetUnixTimeSource returns the source it replaced. Restoring the saved one therefore hands back
  // FixedClock, and the system clock is then checked to be current and 64 bits wide.
  const UnixTimeSource previous = SetUnixTimeSource(&FixedClock);
  EXPECT_EQ(CurrentUnixTime(), 123);
  EXPECT_EQ(SetUnixTimeSource(previous), &FixedClock);
  // The system clock: after 2020-09-13, and 64 bits wide.
  EXPECT_GT(CurrentUnixTime(), 1600000000);
  EXPECT_EQ(sizeof(SystemUnixTime()), 8u);
}

TEST(UnixTime, SystemClockAgreesWithTheRuntimeClock) {
  // Read around the system clock so that a second that turns in between
  // cannot fail it; a wrong epoch or tick size is off by far more.
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t now = SystemUnixTime();
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  // Each bound allows one second of slack, since std::time may tick between the two reads.
  EXPECT_GE(now, before - 1);
  EXPECT_LE(now, after + 1);
}

}  // namespace
}  // namespace kvapi
