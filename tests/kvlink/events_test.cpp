// The host's link-channel events and the notifications the bridge posts back,
// end to end through the host stand-in's channel and the KVLink stand-in.

#include "link_bridge_fixture.h"

namespace link_bridge_test {
namespace {

using base::variant::Variant;
using base::variant::VariantType;

// Builds a map event parameter holding only the fields given as non-null, so a test can leave out
// either key.
Variant CodeEvent(const char* sdk_code, const char* docker_id) {
  Variant param(VariantType::kMap);
  if (sdk_code != nullptr) param["sdk_code"] = Variant(sdk_code);
  if (docker_id != nullptr) param["docker_id"] = Variant(docker_id);
  return param;
}

// Turns the bridge's address into the int64 owner key that its subscriptions are expected to
// carry.
std::int64_t OwnerKeyOf(const void* instance) {
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(instance));
}

TEST_F(LinkBridgeTest, SubscribesToTheFourEventsAndWithdrawsAtDestruction) {
  const std::int64_t owner = OwnerKeyOf(bridge_.get());
  const auto subscriptions = host_control::LinkSubscriptions();
  // Exactly four subscriptions, ids 0 to 3 in order, all under this bridge's owner key.
  ASSERT_EQ(subscriptions.size(), 4u);
  for (int id = 0; id < 4; ++id) {
    EXPECT_EQ(subscriptions[id].id, id);
    EXPECT_EQ(subscriptions[id].owner, owner);
  }

  // Destroying the bridge withdraws everything with a single unsubscribe-all call for its owner
  // key, and makes no SDK call.
  bridge_.reset();
  EXPECT_TRUE(host_control::LinkSubscriptions().empty());
  EXPECT_EQ(host_control::UnsubscribeAllCalls(), std::vector<std::int64_t>{owner});
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "destruction never calls the SDK";
}

TEST_F(LinkBridgeTest, WithoutALinkChannelNothingIsSubscribedOrWithdrawn) {
  // The fixture's bridge is destroyed and the host records are reset before a bridge with no link
  // channel is built, so earlier subscriptions do not count.
  bridge_.reset();
  host_control::Reset();
  host_control::SetLinkChannelPresent(false);
  bridge_ = std::make_unique<KVLinkSdkImpl>();
  KVLinkSdkImpl::RouteResultsForTesting(bridge_.get());
  EXPECT_TRUE(host_control::LinkSubscriptions().empty());
  bridge_.reset();
  EXPECT_TRUE(host_control::UnsubscribeAllCalls().empty());
}

// The host's script: start, login, ticket, a request, stop, a late result.
TEST_F(LinkBridgeTest, TheHostDrivesTheSdkThroughItsLifeOnTheLinkChannel) {
  // A scale of 1.5 becomes dpi 144, which the init call checked below carries.
  bridge_->InitSDK("a", "log", "b", 1.5f);
  PostStart();
  // Start posts "1:null"; the successful login result below adds "0:0".
  EXPECT_EQ(Notifications(), std::vector<std::string>{"1:null"});

  const Variant login = CodeEvent("code-1", "dock-7");
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &login);
  kvlink_standin::DeliverLogin(0, "fine");
  EXPECT_EQ(Notifications(), (std::vector<std::string>{"1:null", "0:0"}));

  // With a ticket stored, the views request goes to the SDK and its result reaches the callback.
  PostTicket("tk");
  ViewsRecord views;
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, views.Callback());
  kvlink_standin::DeliverUserInfoViews(0, 0, "views", 6, 7);
  EXPECT_EQ(views.results, (std::vector<ViewsResult>{{0, "views", 6, 7}}));

  WindowRecord window;
  bridge_->GetWindow(1, 2, 3, 4, window.Callback());
  // Stop comes between the window request and its result, so the late result finds no callback and
  // only logs that.
  PostStop();
  kvlink_standin::DeliverGetWindow(0, "", 9);
  EXPECT_TRUE(window.windows.empty()) << "stop dropped the pending request";

  // SetDockerId comes before Login, and Stop is the last call the SDK sees.
  EXPECT_EQ(Ops(), (std::vector<LinkOp>{LinkOp::kInit, LinkOp::kSetDockerId, LinkOp::kLogin,
                                        LinkOp::kGetUserInfoViews, LinkOp::kGetWindow, LinkOp::kStop}));
  EXPECT_EQ(CallsOf(LinkOp::kInit)[0].dpi, 144);
  EXPECT_EQ(Notifications(), (std::vector<std::string>{"1:null", "0:0"}));
  const auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|get_window_callback_ nullptr");

  // The ticket survives a stop and a new start.
  PostStart();
  // Reaching the SDK again after a restart shows the ticket was kept; without a ticket the bridge
  // answers the request itself.
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, views.Callback());
  EXPECT_EQ(CallsOf(LinkOp::kGetUserInfoViews).size(), 2u);
}

TEST_F(LinkBridgeTest, AFailedStartReportsTheGlobalErrorNotTheCode) {
  // A non-zero init result is notified as "0:100", the same as a global error, and logs an empty
  // global-callback line.
  kvlink_standin::SetInitResult(7);
  PostStart();
  EXPECT_EQ(Notifications(), std::vector<std::string>{"0:100"});
  EXPECT_EQ(Lines(), std::vector<std::string>{"6|KVLinkSdkImpl::KVLinkSdkGlobalCallback|"});
}

TEST_F(LinkBridgeTest, LoginCallsSetDockerIdOnlyWhenADockerIdIsGiven) {
  struct Case {
    const char* sdk_code;
    const char* docker_id;
    std::vector<LinkOp> ops;
    const char* login_text;
    const char* why;
  };
  // The docker id is set whenever its key is present, even without an sdk code; a missing sdk code
  // logs in with empty text.
  const Case kCases[] = {
      {"code-a", "dock-1", {LinkOp::kSetDockerId, LinkOp::kLogin}, "code-a", "docker id first, then login"},
      {"code-b", nullptr, {LinkOp::kLogin}, "code-b", "no docker id: login only"},
      {nullptr, nullptr, {LinkOp::kLogin}, "", "no sdk code: login with the empty text"},
      {nullptr, "dock-2", {LinkOp::kSetDockerId, LinkOp::kLogin}, "", "docker id without sdk code"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Calls are cleared for each case so Ops shows only this event's calls.
    kvlink_standin::ClearCalls();
    const Variant param = CodeEvent(c.sdk_code, c.docker_id);
    host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &param);
    EXPECT_EQ(Ops(), c.ops);
    const auto logins = CallsOf(LinkOp::kLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].text, std::string(c.login_text));
    // Every login passes a callback and a null user data pointer.
    EXPECT_TRUE(logins[0].has_callback);
    EXPECT_EQ(logins[0].user_data, nullptr);
    if (c.docker_id != nullptr) {
      EXPECT_EQ(CallsOf(LinkOp::kSetDockerId)[0].text, std::string(c.docker_id));
    }
  }
}

TEST_F(LinkBridgeTest, LoginResultsAreNotifiedWithTheirCode) {
  const Variant login = CodeEvent("code", nullptr);
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &login);
  // Log lines from posting the event are cleared so that only result lines remain.
  host_control::ClearLogLines();

  // Code 0 logs only the end line; other codes also log the message, or "nullptr" when it is null.
  // Every code, negative ones too, is notified as given.
  kvlink_standin::DeliverLogin(0, "ignored on success");
  kvlink_standin::DeliverLogin(3, "bad code");
  kvlink_standin::DeliverLogin(-1, nullptr);

  EXPECT_EQ(Notifications(), (std::vector<std::string>{"0:0", "0:3", "0:-1"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"6|KVLinkSdkImpl::KVLinkSdkLoginCallback|sdk login end: 0",
                                               "6|KVLinkSdkImpl::KVLinkSdkLoginCallback|sdk login end: 3",
                                               "6|KVLinkSdkImpl::KVLinkSdkLoginCallback|bad code",
                                               "6|KVLinkSdkImpl::KVLinkSdkLoginCallback|sdk login end: -1",
                                               "6|KVLinkSdkImpl::KVLinkSdkLoginCallback|nullptr"}));
}

TEST_F(LinkBridgeTest, GlobalErrorsAreNotifiedAs100AndCodeZeroIsIgnored) {
  PostStart();
  // Reset clears the start notification and the log lines, so only the global results below are
  // seen.
  host_control::Reset();

  // Code 0 is dropped completely: no notification and no log line.
  kvlink_standin::DeliverGlobal(0, "all good");
  EXPECT_TRUE(Notifications().empty());
  EXPECT_TRUE(Lines().empty());

  // Any non-zero code, negative ones included, is notified as 100 and logs its message or
  // "nullptr".
  kvlink_standin::DeliverGlobal(12, "network lost");
  kvlink_standin::DeliverGlobal(-5, nullptr);
  EXPECT_EQ(Notifications(), (std::vector<std::string>{"0:100", "0:100"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"6|KVLinkSdkImpl::KVLinkSdkGlobalCallback|network lost",
                                               "6|KVLinkSdkImpl::KVLinkSdkGlobalCallback|nullptr"}));
}

TEST_F(LinkBridgeTest, WithoutALinkChannelNotificationsAreSuppressedAndNothingElseChanges) {
  // With the channel gone, start still calls init and the callbacks still log, but no notification
  // is posted.
  host_control::SetLinkChannelPresent(false);
  bridge_->OnEventSdkInitEvent(nullptr);
  KVLinkSdkImpl::KVLinkSdkLoginCallback(0, "");
  KVLinkSdkImpl::KVLinkSdkGlobalCallback(4, "down");
  EXPECT_TRUE(host_control::LinkNotifications().empty());
  EXPECT_EQ(Ops(), std::vector<LinkOp>{LinkOp::kInit});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"6|KVLinkSdkImpl::KVLinkSdkLoginCallback|sdk login end: 0",
                                               "6|KVLinkSdkImpl::KVLinkSdkGlobalCallback|down"}));
}

TEST_F(LinkBridgeTest, TicketEventsStoreTheTicketOrSayWhatIsMissing) {
  ViewsRecord views;
  // Asks for views and returns the ticket the SDK received, or "<answered 5>" when no SDK call
  // happened because the bridge answered by itself.
  auto ask = [&] {
    kvlink_standin::ClearCalls();
    views.results.clear();
    bridge_->GetUserInfoViews(1, 2, 3, 4, 5, views.Callback());
    const auto calls = CallsOf(LinkOp::kGetUserInfoViews);
    return calls.empty() ? std::string("<answered 5>") : *calls[0].text;
  };

  PostTicket("tk-1");
  EXPECT_EQ(ask(), "tk-1");

  host_control::ClearLogLines();
  // A null parameter logs "param" and keeps the stored ticket.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, nullptr);
  EXPECT_EQ(Lines(), std::vector<std::string>{"3|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|param"});
  EXPECT_EQ(ask(), "tk-1");

  host_control::ClearLogLines();
  Variant other(VariantType::kMap);
  other["user"] = Variant("u1");
  // A map without "ticket" logs the parameter as JSON, then "param no ticket", and keeps the old
  // ticket.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &other);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "6|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|ticket update: {\"user\":\"u1\"}",
                         "3|KVLinkSdkImpl::OnEventSdkTicketUpdateEvent|param no ticket"}));
  EXPECT_EQ(ask(), "tk-1") << "the old ticket stays";

  Variant wrong_type(VariantType::kMap);
  wrong_type["ticket"] = Variant(42);
  // A ticket that is not text is stored as empty, so the next request is answered at once.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &wrong_type);
  EXPECT_EQ(ask(), "<answered 5>") << "a ticket that is not a text reads as empty";

  PostTicket("tk-2");
  EXPECT_EQ(ask(), "tk-2");
  PostTicket("");
  EXPECT_EQ(ask(), "<answered 5>");
  // ask clears the results each time, so only the last self-answered result is left: code 5, empty
  // text and zeros.
  EXPECT_EQ(views.results, (std::vector<ViewsResult>{{5, "", 0, 0}}));
}

TEST_F(LinkBridgeTest, CodeEventsWithoutMapOrWithWrongTypesAreHandledAsDefined) {
  // A null parameter makes no SDK call and logs nothing.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, nullptr);
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "a null parameter does nothing";
  EXPECT_TRUE(Lines().empty());

  Variant wrong(VariantType::kMap);
  wrong["docker_id"] = Variant(5);
  wrong["sdk_code"] = Variant(6);
  // Integer values read as empty texts. The docker id key is present, so SetDockerId runs with
  // empty text before the login.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &wrong);
  const Variant not_a_map("just text");
  // A parameter that is not a map logs in with empty text and sets no docker id.
  host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkCodeUpdate, &not_a_map);

  const auto calls = kvlink_standin::Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, LinkOp::kSetDockerId);
  EXPECT_EQ(calls[0].text, std::string());
  EXPECT_EQ(calls[1].op, LinkOp::kLogin);
  EXPECT_EQ(calls[1].text, std::string());
  EXPECT_EQ(calls[2].op, LinkOp::kLogin);
  EXPECT_EQ(calls[2].text, std::string());
}

TEST_F(LinkBridgeTest, StopDropsBothPendingCallbacksAndStopsTheSdk) {
  int freed = 0;
  // The probe is captured by the pending callbacks. freed turns 1 only once every copy is
  // destroyed, so Stop must release the callbacks.
  auto probe = std::make_shared<DestructionProbe>(&freed);
  bool called = false;
  RequestWindowAndDocCode(*bridge_, probe, &called);
  probe.reset();
  PostStop();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(CallsOf(LinkOp::kStop).size(), 1u);
  // Results that arrive after Stop reach no callback.
  kvlink_standin::DeliverGetWindow(0, "", 1);
  kvlink_standin::DeliverDocCode(1, 2, 3, 4);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace link_bridge_test
