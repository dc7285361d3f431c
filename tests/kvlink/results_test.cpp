// Secrets kept out of the host's log, SDK results that find nothing to
// answer, and results that arrive after the bridge is gone.

#include "kelvo_sdk/log/redact.h"
#include "link_bridge_fixture.h"

namespace link_bridge_test {
namespace {

using base::variant::Variant;
using base::variant::VariantType;

// Distinct marker values, so each captured log message can be searched for the raw secret.
constexpr char kSdkCode[] = "SDKCODE-5f2a9c";
constexpr char kTicket[] = "TICKET-77c1e0b4";

// Sends a login code, a ticket inside a map, a ticket as a bare string, then a views request; an
// observer collects every message, and none may contain either raw value.
TEST_F(LinkBridgeTest, SdkCodesAndTicketsNeverReachTheHostLog) {
  std::vector<std::string> messages;
  host_control::SetLogObserver([&messages](const host_control::LogLine& line) { messages.push_back(line.message); });

  Variant login(VariantType::kMap);
  login["sdk_code"] = Variant(kSdkCode);
  login["docker_id"] = Variant("dock");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &login);
  Variant ticket(VariantType::kMap);
  ticket["user"] = Variant("u1");
  ticket["ticket"] = Variant(kTicket);
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &ticket);
  const Variant bare_ticket(kTicket);  // not a map: redacted whole, it may be the ticket itself
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &bare_ticket);
  ViewsRecord views;
  bridge_->GetUserInfoViews(1, 99, 2, 3, 4, views.Callback());

  ASSERT_FALSE(messages.empty());
  for (const std::string& message : messages) {
    EXPECT_EQ(message.find(kSdkCode), std::string::npos) << message;
    EXPECT_EQ(message.find(kTicket), std::string::npos) << message;
  }
  // In order: the bare-string ticket is logged as the redaction of its JSON text, quotes included,
  // followed by a level-3 "param no ticket" since it is not a map; the views request then uses the
  // ticket from the map event, shown redacted.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "6|KVLinkSdkImpl::OnEventSdkCodeUpdateEvent|sdk login start: sdk_code: " +
                             RedactSecret(kSdkCode),
                         "6|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|ticket update: {\"user\":\"u1\",\"ticket\":\"" +
                             RedactSecret(kTicket) + "\"}",
                         "6|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|ticket update: " +
                             RedactSecret("\"" + std::string(kTicket) + "\""),
                         "3|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|param no ticket",
                         "6|KVLinkSdkImpl::GetUserInfoViews|GetUserInfoViews: meeting_id: 99 ticket: " +
                             RedactSecret(kTicket)}));
  // The SDK itself still gets them in the clear.
  EXPECT_EQ(CallsOf(LinkOp::kLogin)[0].text, std::string(kSdkCode));
  EXPECT_EQ(CallsOf(LinkOp::kGetUserInfoViews)[0].text, std::string(kTicket));
}

// A ticket map that also carries an sdk_code yields a single line that hides both values, yet
// keeps the redaction marker for the code and the user field as written.
TEST_F(LinkBridgeTest, OtherSecretsBesideTheTicketAreRedactedToo) {
  Variant ticket(VariantType::kMap);
  ticket["ticket"] = Variant(kTicket);
  ticket["sdk_code"] = Variant(kSdkCode);
  ticket["user"] = Variant("u1");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &ticket);
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message.find(kSdkCode), std::string::npos) << lines[0].message;
  EXPECT_EQ(lines[0].message.find(kTicket), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find(RedactSecret(kSdkCode)), std::string::npos) << lines[0].message;
  EXPECT_NE(lines[0].message.find("\"user\":\"u1\""), std::string::npos) << lines[0].message;
}

// One InitSDK call at host level 6 gives one line whose file ends with the bridge's source path,
// whose tag is empty and whose line number is positive.
TEST_F(LinkBridgeTest, LinesCarryTheBridgeSourceFileAndAnEmptyTag) {
  bridge_->InitSDK("a", "b", "c", 1.0f);
  const auto lines = host_control::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tag, "");
  const std::string suffix = "kelvo_sdk/kvlink/kvlink_sdk_impl.cpp";
  ASSERT_GE(lines[0].file.size(), suffix.size());
  EXPECT_EQ(lines[0].file.substr(lines[0].file.size() - suffix.size()), suffix);
  EXPECT_GT(lines[0].line, 0);
}

// Level 5 hides the level-6 InitSDK line but passes the level-3 "ticket empty" line from a views
// request made with no ticket; at level 0 even that is hidden, leaving one captured line.
TEST_F(LinkBridgeTest, TraceLinesFollowTheHostLevel) {
  host_control::SetLogLevel(5);
  bridge_->InitSDK("a", "b", "c", 1.0f);                 // level 6: suppressed
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, nullptr);     // level 3: passes
  host_control::SetLogLevel(0);
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, nullptr);     // nothing at level 0
  EXPECT_EQ(Lines(), std::vector<std::string>{"3|KVLinkSdkImpl::GetUserInfoViews|ticket empty meetingid: 2 sence: 3"});
}

// A null error text is logged as "nullptr" with code 2; for views, a null message reaches the host
// callback as an empty string, not the "<null>" that ViewsRecord would record for a null pointer.
TEST_F(LinkBridgeTest, ResultsWithNullTextsAreLoggedAsNullptr) {
  WindowRecord record;
  bridge_->GetWindow(1, 2, 3, 4, record.Callback());
  kvlink_standin::DeliverGetWindow(2, nullptr, 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{"3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|err_code:2 nullptr"});

  PostTicket("tk");
  ViewsRecord views;
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, views.Callback());
  kvlink_standin::DeliverUserInfoViews(0, 1, nullptr, 2, 3);
  EXPECT_EQ(views.results, (std::vector<ViewsResult>{{1, "", 2, 3}})) << "the host gets a text, not a null pointer";
}

TEST_F(LinkBridgeTest, UserInfoViewsResultsWithForeignUserDataAreRefused) {
  PostTicket("tk");
  ViewsRecord views;
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, views.Callback());
  // Drops the lines from the ticket and the request, so only what the foreign deliveries log is
  // checked.
  host_control::ClearLogLines();

  kvlink_standin::DeliverUserInfoViewsWithUserData(0, 0, "", 1, 1, nullptr);  // null: nothing at all
  EXPECT_TRUE(Lines().empty());
  // A user data pointer the bridge never handed out produces one level-3 "user_data unknown" line
  // and reaches no callback.
  int foreign = 0;
  kvlink_standin::DeliverUserInfoViewsWithUserData(0, 0, "", 1, 1, &foreign);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkUserInfoViewsCallback|user_data unknown"});
  EXPECT_TRUE(views.results.empty());

  // The real request is still in flight; once answered, its user data is spent.
  kvlink_standin::DeliverUserInfoViews(0, 0, "done", 1, 2);
  // This second delivery finds the request already answered, so only "done" is recorded.
  kvlink_standin::DeliverUserInfoViews(0, 0, "again", 1, 2);
  EXPECT_EQ(views.results, (std::vector<ViewsResult>{{0, "done", 1, 2}}));
}

// Starts the SDK, posts a ticket, and leaves window, doc-code and views requests pending; all
// three callbacks hold the same probe.
TEST_F(LinkBridgeTest, ResultsAfterTheBridgeIsDestroyedAreDropped) {
  PostStart();
  PostTicket("tk");
  int freed = 0;
  auto probe = std::make_shared<DestructionProbe>(&freed);
  bool called = false;
  RequestWindowAndDocCode(*bridge_, probe, &called);
  bridge_->GetUserInfoViews(
      1, 2, 3, 4, 5,
      new KVLinkSdk::UserInfoViewsCallback(
          [probe, &called](int, const char*, KVLinkViewValue, KVLinkViewValue) { called = true; }));
  // Dropping the test's own reference leaves the callbacks as the probe's only owners, so its
  // destruction shows that they were freed.
  probe.reset();
  // Clears what the host recorded so far; anything logged or notified from here on, by the
  // destruction or by the late deliveries, fails the checks at the end.
  host_control::Reset();

  bridge_.reset();
  // A count of 1 means every callback holding a copy of the shared probe was freed with the
  // bridge.
  EXPECT_EQ(freed, 1) << "pending callbacks and requests in flight are freed with the bridge";

  // Every kind of SDK result arrives after destruction; none may run a callback, log a line or
  // notify the host.
  kvlink_standin::DeliverGetWindow(0, "", 1);
  kvlink_standin::DeliverDocCode(1, 2, 3, 4);
  kvlink_standin::DeliverUserInfoViews(0, 0, "", 1, 2);
  kvlink_standin::DeliverLogin(0, "");
  kvlink_standin::DeliverGlobal(5, "late");
  EXPECT_FALSE(called);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(host_control::LinkNotifications().empty());
}

}  // namespace
}  // namespace link_bridge_test
