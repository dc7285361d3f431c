// The host's direct calls: start-up values, get-window, get-doc-code and
// user-information-view requests, UnInitSDK.

#include <cmath>
#include <limits>

#include "link_bridge_fixture.h"

namespace link_bridge_test {
namespace {

TEST_F(LinkBridgeTest, InitSdkTurnsTheScaleIntoDpi) {
  struct Case {
    float scale;
    int dpi;
    const char* why;
  };
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // dpi is the scale times 96 in float, truncated toward zero: 1.1f gives 105.6, so 105. 2.2e7
  // gives 2112000000, which is under INT_MAX (2147483647); 3e7 gives 2880000000, which is over it.
  // Products outside int, NaN and infinities fall back to 96.
  const Case kCases[] = {
      {1.0f, 96, "unscaled"},
      {1.25f, 120, "exact product"},
      {1.5f, 144, "exact product"},
      {1.1f, 105, "105.6 truncated"},
      {0.999f, 95, "95.9 truncated, not rounded"},
      {std::ldexp(8738133.0f, -23), 100, "99.999996 in full precision rounds to 100 in single precision"},
      {0.0f, 0, "zero"},
      {-1.0f, -96, "a negative scale truncates toward zero like any other"},
      {2.2e7f, 2112000000, "large but within int"},
      {3e7f, 96, "beyond int: the default"},
      {-3e7f, 96, "below int: the default"},
      {kNaN, 96, "NaN: the default"},
      {kInf, 96, "infinity: the default"},
      {-kInf, 96, "negative infinity: the default"},
      {std::numeric_limits<float>::max(), 96, "the product overflows to infinity"},
  };
  // The ldexp case is 8738133 / 2^23. Its exact product with 96 is just under 100, but the
  // single-precision product rounds to 100.0 before truncation, so the expected 100 requires the
  // multiply to happen in float.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Logs are cleared for each case so every InitSDK leaves exactly one line with the dpi and the
    // log path.
    host_control::ClearLogLines();
    bridge_->InitSDK("first", "C:/logs", "third", c.scale);
    EXPECT_EQ(bridge_->dpi(), c.dpi);
    EXPECT_EQ(Lines(), std::vector<std::string>{"6|KVLinkSdkImpl::InitSDK|InitSDK dpi: " + std::to_string(c.dpi) +
                                                " log_path: C:/logs"});
  }
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "InitSDK must not call the SDK";
}

TEST_F(LinkBridgeTest, StartUsesTheLatestInitSdkValues) {
  // Only the later of two calls before start reaches the SDK, and nothing is called until start.
  bridge_->InitSDK("old-a", "old-log", "old-b", 2.0f);
  bridge_->InitSDK("app-a", "D:/kvlink/logs", "app-b", 1.25f);
  EXPECT_TRUE(kvlink_standin::Calls().empty());

  PostStart();

  const auto inits = CallsOf(LinkOp::kInit);
  ASSERT_EQ(inits.size(), 1u);
  ASSERT_TRUE(inits[0].has_init_param);
  // The texts arrive widened to wide strings, and a scale of 1.25 becomes dpi 120.
  EXPECT_EQ(inits[0].first_text, std::wstring(L"app-a"));
  EXPECT_EQ(inits[0].log_path, std::wstring(L"D:/kvlink/logs"));
  EXPECT_EQ(inits[0].third_text, std::wstring(L"app-b"));
  EXPECT_EQ(inits[0].dpi, 120);
  EXPECT_TRUE(inits[0].has_global_callback);
}

TEST_F(LinkBridgeTest, StartBeforeAnyInitSdkHandsOverEmptyTextsAnd96) {
  // Start without any InitSDK still inits the SDK, with empty texts and the default 96.
  PostStart();

  // ASSERT_NO_FATAL_FAILURE stops the test here if the helper's own assertions failed, before the
  // init call is indexed.
  ASSERT_NO_FATAL_FAILURE(ExpectOneInitWithEmptyTexts());
  EXPECT_EQ(CallsOf(LinkOp::kInit)[0].dpi, 96);
}

TEST_F(LinkBridgeTest, InitSdkWithNullTextsStoresEmptyTextsAndLogsNullptr) {
  // Null texts are stored as empty; only the log spells the null path as "nullptr".
  bridge_->InitSDK(nullptr, nullptr, nullptr, 1.0f);
  EXPECT_EQ(Lines(), std::vector<std::string>{"6|KVLinkSdkImpl::InitSDK|InitSDK dpi: 96 log_path: nullptr"});
  PostStart();
  ExpectOneInitWithEmptyTexts();
}

TEST_F(LinkBridgeTest, InitSdkWidensUtf8Texts) {
  // Each multibyte UTF-8 sequence must become one wide character: two bytes for the accented
  // letter, three for each of the two log path characters.
  bridge_->InitSDK("caf\xC3\xA9", "C:/\xE6\x97\xA5\xE5\xBF\x97", "b", 1.0f);
  PostStart();
  const auto inits = CallsOf(LinkOp::kInit);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].first_text, std::wstring(L"caf\u00E9"));
  EXPECT_EQ(inits[0].log_path, std::wstring(L"C:/\u65E5\u5FD7"));
}

TEST_F(LinkBridgeTest, UnInitSdkDropsPendingCallbacksUncalledAndReturnsTheSdkResult) {
  int freed = 0;
  bool called = false;
  auto probe = std::make_shared<DestructionProbe>(&freed);
  // Both callbacks capture the probe, so it is freed only once both are released.
  bridge_->GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([probe, &called](KVLinkWindowValue) { called = true; }));
  bridge_->GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback(
                                   [probe, &called](KVLinkDocCodeValue, KVLinkDocCodeValue, KVLinkDocCodeValue,
                                                    KVLinkDocCodeValue) { called = true; }));
  probe.reset();
  // UnInitSDK returns whatever the SDK returns, here 42.
  kvlink_standin::SetUnInitResult(42);

  EXPECT_EQ(bridge_->UnInitSDK(), 42);
  EXPECT_EQ(freed, 1) << "both callbacks freed";
  EXPECT_FALSE(called);
  EXPECT_EQ(CallsOf(LinkOp::kUnInit).size(), 1u);

  // Results arriving now find nothing pending.
  EXPECT_TRUE(kvlink_standin::DeliverGetWindow(0, "", 5));
  EXPECT_TRUE(kvlink_standin::DeliverDocCode(1, 2, 3, 4));
  EXPECT_FALSE(called);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|get_window_callback_ nullptr",
                         "3|KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback|get_doc_code_callback_ nullptr"}));
}

TEST_F(LinkBridgeTest, UnInitSdkWithNothingPendingStillCallsTheSdk) {
  // UnInitSDK calls the SDK even with no request pending, and returns its result, negative ones
  // included.
  kvlink_standin::SetUnInitResult(-3);
  EXPECT_EQ(bridge_->UnInitSDK(), -3);
  EXPECT_EQ(Ops(), std::vector<LinkOp>{LinkOp::kUnInit});
}

TEST_F(LinkBridgeTest, AnSdkThatThrowsFromUnInitYields100) {
  // The SDK's UnInit throws here; the bridge catches the exception, returns 100 and logs the
  // message.
  kvlink_standin::SetCallHook([](const LinkCall& call) {
    if (call.op == LinkOp::kUnInit) throw std::runtime_error("sdk broke");
  });
  EXPECT_EQ(bridge_->UnInitSDK(), 100);
  EXPECT_EQ(Lines(), std::vector<std::string>{"3|KVLinkSdkImpl::UnInitSDK|exception: sdk broke"});
}

TEST_F(LinkBridgeTest, GetWindowForwardsItsValuesAndDeliversTheWindow) {
  WindowRecord record;
  // 0xFFFFFFFF is the largest 32-bit value and must pass unchanged. Window requests send a
  // callback with null user data.
  bridge_->GetWindow(11, 22, 0xFFFFFFFFu, 44, record.Callback());

  const auto calls = CallsOf(LinkOp::kGetWindow);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].values, (std::vector<KVLinkRequestValue>{11, 22, 0xFFFFFFFFu, 44}));
  EXPECT_TRUE(calls[0].has_callback);
  EXPECT_EQ(calls[0].user_data, nullptr);
  EXPECT_TRUE(record.windows.empty());

  // A value with the top bit set reaches the callback unchanged, and a success logs nothing.
  kvlink_standin::DeliverGetWindow(0, "", 0x80000001u);
  EXPECT_EQ(record.windows, std::vector<KVLinkWindowValue>{0x80000001u});
  EXPECT_TRUE(Lines().empty());
}

TEST_F(LinkBridgeTest, OnlyTheLatestOfTwoGetWindowRequestsIsAnswered) {
  int first_freed = 0;
  bool first_called = false;
  auto probe = std::make_shared<DestructionProbe>(&first_freed);
  // The first callback holds the probe; the second GetWindow must destroy it at once, not at
  // delivery.
  bridge_->GetWindow(1, 0, 0, 0, new KVLinkSdk::GetWindowCallback([probe, &first_called](KVLinkWindowValue) {
                       first_called = true;
                     }));
  probe.reset();
  WindowRecord second;
  bridge_->GetWindow(2, 0, 0, 0, second.Callback());
  EXPECT_EQ(first_freed, 1) << "the replaced callback is freed at once";

  // One result goes to the latest callback only, although both requests reached the SDK.
  kvlink_standin::DeliverGetWindow(0, "", 77);
  EXPECT_FALSE(first_called);
  EXPECT_EQ(second.windows, std::vector<KVLinkWindowValue>{77});
  EXPECT_EQ(CallsOf(LinkOp::kGetWindow).size(), 2u);
}

TEST_F(LinkBridgeTest, GetWindowErrorKeepsTheCallbackForTheNextResult) {
  WindowRecord record;
  bridge_->GetWindow(1, 2, 3, 4, record.Callback());

  // A non-zero error code logs the code and message but keeps the callback. The first success
  // consumes it, so the second success finds the slot empty.
  kvlink_standin::DeliverGetWindow(9, "window busy", 0);
  EXPECT_TRUE(record.windows.empty());
  kvlink_standin::DeliverGetWindow(0, "", 31);
  kvlink_standin::DeliverGetWindow(0, "", 32);

  EXPECT_EQ(record.windows, std::vector<KVLinkWindowValue>{31}) << "called once, on the success";
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|err_code:9 window busy",
                         "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|get_window_callback_ nullptr"}));
}

TEST_F(LinkBridgeTest, GetDocCodeForwardsItsValuesAndDeliversWhateverTheSdkGives) {
  std::vector<std::vector<KVLinkDocCodeValue>> results;
  bridge_->GetDocCode(7, 8, 9, new KVLinkSdk::GetDocCodeCallback(
                                   [&results](KVLinkDocCodeValue d1, KVLinkDocCodeValue d2, KVLinkDocCodeValue d3,
                                              KVLinkDocCodeValue d4) { results.push_back({d1, d2, d3, d4}); }));
  const auto calls = CallsOf(LinkOp::kGetDocCode);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].values, (std::vector<KVLinkRequestValue>{7, 8, 9}));
  EXPECT_TRUE(calls[0].has_callback);
  EXPECT_EQ(calls[0].user_data, nullptr);

  // Doc-code results carry no error code: the first delivery, whatever its values, consumes the
  // callback, and the second logs the empty slot.
  kvlink_standin::DeliverDocCode(0xFFFFFFFFu, 0, 5, 6);  // no error test: delivered as it comes
  kvlink_standin::DeliverDocCode(1, 1, 1, 1);
  EXPECT_EQ(results, (std::vector<std::vector<KVLinkDocCodeValue>>{{0xFFFFFFFFu, 0, 5, 6}}));
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback|get_doc_code_callback_ nullptr"});
}

TEST_F(LinkBridgeTest, ACallbackThatStartsANewRequestKeepsThatRequestsCallback) {
  WindowRecord inner;
  // The outer callback issues a second request from inside itself. inner.windows == {2} shows that
  // the new callback is still pending after the outer one returns, so delivery must not clear the
  // slot after calling.
  bridge_->GetWindow(1, 0, 0, 0, new KVLinkSdk::GetWindowCallback([this, &inner](KVLinkWindowValue) {
                       bridge_->GetWindow(2, 0, 0, 0, inner.Callback());
                     }));
  std::vector<KVLinkDocCodeValue> inner_codes;
  // The same re-entry for doc codes: the callback installed during delivery must get the second
  // result.
  bridge_->GetDocCode(1, 0, 0, new KVLinkSdk::GetDocCodeCallback(
                                   [this, &inner_codes](KVLinkDocCodeValue, KVLinkDocCodeValue, KVLinkDocCodeValue,
                                                        KVLinkDocCodeValue) {
                                     bridge_->GetDocCode(2, 0, 0, new KVLinkSdk::GetDocCodeCallback(
                                                                      [&inner_codes](KVLinkDocCodeValue d1,
                                                                                     KVLinkDocCodeValue,
                                                                                     KVLinkDocCodeValue,
                                                                                     KVLinkDocCodeValue) {
                                                                        inner_codes.push_back(d1);
                                                                      }));
                                   }));

  kvlink_standin::DeliverGetWindow(0, "", 1);  // the outer callback asks again
  kvlink_standin::DeliverGetWindow(0, "", 2);  // reaches the inner request's callback
  kvlink_standin::DeliverDocCode(1, 0, 0, 0);
  kvlink_standin::DeliverDocCode(2, 0, 0, 0);

  EXPECT_EQ(inner.windows, std::vector<KVLinkWindowValue>{2});
  EXPECT_EQ(inner_codes, std::vector<KVLinkDocCodeValue>{2});
  EXPECT_TRUE(Lines().empty()) << "no result found its callback missing";
}

TEST_F(LinkBridgeTest, AResultDeliveredBeforeTheSdkCallReturnsFindsItsCallback) {
  // The hook delivers the result inside the SDK call itself, so the callback must already be
  // stored when the SDK is called.
  kvlink_standin::SetCallHook([](const LinkCall& call) {
    if (call.op == LinkOp::kGetWindow) kvlink_standin::DeliverGetWindow(0, "", 55);
  });
  WindowRecord record;
  bridge_->GetWindow(1, 2, 3, 4, record.Callback());
  EXPECT_EQ(record.windows, std::vector<KVLinkWindowValue>{55});
}

TEST_F(LinkBridgeTest, UserInfoViewsWithoutTicketAnswersAtOnceAndSkipsTheSdk) {
  ViewsRecord record;
  // No ticket is stored, so the bridge answers at once with code 5, empty text and zeros, calls no
  // SDK function, and logs the meeting id and sence.
  bridge_->GetUserInfoViews(1, 123, 4, 5, 6, record.Callback());

  EXPECT_EQ(record.results, (std::vector<ViewsResult>{{5, "", 0, 0}}));
  EXPECT_TRUE(kvlink_standin::Calls().empty());
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "3|KVLinkSdkImpl::GetUserInfoViews|ticket empty meetingid: 123 sence: 4"});
}

TEST_F(LinkBridgeTest, UserInfoViewsRequestsInFlightEachReachTheirOwnCallback) {
  PostTicket("tk-1");
  ViewsRecord first;
  ViewsRecord second;
  // A meeting id with the top bit set must reach the SDK unchanged, and so must a negative sence.
  const std::uint64_t kMeeting = 0xF234567890ABCDEFull;
  bridge_->GetUserInfoViews(1, kMeeting, -2, 5, 6, first.Callback());
  bridge_->GetUserInfoViews(10, 2, 3, 50, 60, second.Callback());
  EXPECT_TRUE(first.results.empty()) << "with a ticket the bridge does not answer itself";

  const auto calls = CallsOf(LinkOp::kGetUserInfoViews);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].values, (std::vector<KVLinkRequestValue>{1, 5, 6}));
  EXPECT_EQ(calls[0].meeting_id, kMeeting);
  EXPECT_EQ(calls[0].sence, -2);
  EXPECT_EQ(calls[0].text, std::string("tk-1"));
  EXPECT_TRUE(calls[0].has_callback);
  // Each views request carries its own non-null user data, distinct per request, so each result
  // can be matched to its request.
  EXPECT_NE(calls[0].user_data, nullptr);
  EXPECT_NE(calls[0].user_data, calls[1].user_data);

  // The SDK answers the second request first.
  kvlink_standin::DeliverUserInfoViews(1, 0, "ok-2", 20, 21);
  // The first argument picks the recorded request and the second is the code, so the first request
  // gets code 8 and the second gets code 0.
  kvlink_standin::DeliverUserInfoViews(0, 8, "fail-1", 10, 11);

  EXPECT_EQ(first.results, (std::vector<ViewsResult>{{8, "fail-1", 10, 11}}));
  EXPECT_EQ(second.results, (std::vector<ViewsResult>{{0, "ok-2", 20, 21}}));
}

TEST_F(LinkBridgeTest, NullOrEmptyCallbacksFromTheHostAreDropped) {
  PostTicket("tk");
  // A null pointer and a default-constructed, empty callback are both treated as no callback.
  bridge_->GetWindow(1, 2, 3, 4, nullptr);
  bridge_->GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback());
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, nullptr);
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, new KVLinkSdk::UserInfoViewsCallback());

  // The requests still go to the SDK; their results find no callback.
  EXPECT_EQ(Ops(), (std::vector<LinkOp>{LinkOp::kGetWindow, LinkOp::kGetDocCode, LinkOp::kGetUserInfoViews,
                                        LinkOp::kGetUserInfoViews}));
  // A views request with no callback carries null user data.
  EXPECT_EQ(CallsOf(LinkOp::kGetUserInfoViews)[0].user_data, nullptr);
  host_control::ClearLogLines();
  kvlink_standin::DeliverGetWindow(0, "", 1);
  kvlink_standin::DeliverDocCode(1, 2, 3, 4);
  // Views results with no callback are dropped without a log line; only window and doc-code
  // results log an empty slot.
  kvlink_standin::DeliverUserInfoViews(0, 0, "", 0, 0);
  kvlink_standin::DeliverUserInfoViews(1, 0, "", 0, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|get_window_callback_ nullptr",
                         "3|KVLinkSdkImpl::KVLinkSdkGetDocCodeCallback|get_doc_code_callback_ nullptr"}));

  // Without a ticket there is nothing to call either.
  PostTicket("");
  // With an empty ticket and no callback there is no SDK call and nobody to answer; the call must
  // simply return.
  bridge_->GetUserInfoViews(1, 2, 3, 4, 5, nullptr);
}

TEST_F(LinkBridgeTest, ANullCallbackReplacesThePendingOne) {
  WindowRecord record;
  bridge_->GetWindow(1, 0, 0, 0, record.Callback());
  // A request with a null callback replaces the pending one, so the earlier callback never sees
  // the result.
  bridge_->GetWindow(2, 0, 0, 0, nullptr);
  kvlink_standin::DeliverGetWindow(0, "", 3);
  EXPECT_TRUE(record.windows.empty());
}

TEST_F(LinkBridgeTest, AThrowingHostCallbackDoesNotEscape) {
  // An exception from the host's callback is caught and logged with its message.
  bridge_->GetWindow(1, 0, 0, 0, new KVLinkSdk::GetWindowCallback([](KVLinkWindowValue) {
                       throw std::runtime_error("host failed");
                     }));
  EXPECT_NO_THROW(kvlink_standin::DeliverGetWindow(0, "", 1));
  ViewsRecord unused;
  // There is no ticket here, so the bridge answers at once. A thrown int has no message, so only
  // "exception" is logged.
  EXPECT_NO_THROW(bridge_->GetUserInfoViews(
      1, 2, 3, 4, 5, new KVLinkSdk::UserInfoViewsCallback([](int, const char*, KVLinkViewValue, KVLinkViewValue) {
        throw 7;
      })));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "3|KVLinkSdkImpl::KVLinkSdkGetWindowCallback|exception: host failed",
                         "3|KVLinkSdkImpl::GetUserInfoViews|ticket empty meetingid: 2 sence: 3",
                         "3|KVLinkSdkImpl::GetUserInfoViews|exception"}));
}

}  // namespace
}  // namespace link_bridge_test
