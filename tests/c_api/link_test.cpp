// The link bridge through the C face, against the KVLink stand-in: requests
// reach the SDK with the host's values, and results come back to the C
// callback with its user pointer.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kelvo_sdk/kelvo_c.h"
#include "kvlink/kvlink_control.h"

namespace c_api_test {
namespace {

// Each callback records the code it got beside its values.
struct LinkLog {
  // Entries are kept in call order; every callback except OnViews adds its code here, while
  // OnViews keeps its code in views.
  std::vector<std::int64_t> codes;
  std::vector<std::uintptr_t> windows;
  std::vector<std::vector<std::uint32_t>> doc_codes;
  std::vector<std::pair<std::int64_t, std::string>> views;
};

// Receives the result of kelvo_link_get_window; user is the pointer given with the request, so
// each request can write into its own LinkLog.
void KELVO_CALL OnWindow(void* user, std::int64_t code, std::uintptr_t window) {
  auto* log = static_cast<LinkLog*>(user);
  log->codes.push_back(code);
  log->windows.push_back(window);
}

// The four parts are stored together, so a test compares one whole answer rather than loose
// numbers.
void KELVO_CALL OnDocCode(void* user, std::int64_t code, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                          std::uint32_t d4) {
  auto* log = static_cast<LinkLog*>(user);
  log->codes.push_back(code);
  log->doc_codes.push_back({d1, d2, d3, d4});
}

// Only the code and the message are kept; the two trailing values are ignored.
void KELVO_CALL OnViews(void* user, std::int64_t code, const char* message, std::uintptr_t, std::uintptr_t) {
  static_cast<LinkLog*>(user)->views.emplace_back(code, message);
}

class CLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { kvlink_standin::Reset(); }
  void TearDown() override {
    std::int32_t ignored = 0;
    kelvo_link_uninit(&ignored);
    kvlink_standin::Reset();
  }
  LinkLog log;
};

TEST_F(CLinkTest, GetWindowReachesTheSdkAndAReplacedRequestHearsItOnce) {
  LinkLog first;
  ASSERT_EQ(kelvo_link_get_window(1, 2, 3, 4, &OnWindow, &first), KELVO_OK);
  ASSERT_EQ(kelvo_link_get_window(5, 6, 7, 8, &OnWindow, &log), KELVO_OK);
  const auto calls = kvlink_standin::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].op, kvlink_standin::LinkOp::kGetWindow);
  EXPECT_EQ(calls[1].values, (std::vector<KVLinkRequestValue>{5, 6, 7, 8}));
  EXPECT_EQ(first.codes, (std::vector<std::int64_t>{KELVO_RESULT_REPLACED}));
  EXPECT_EQ(first.windows, (std::vector<std::uintptr_t>{0}));
  // The SDK's answer goes only to the latest request, and the replaced request keeps its single
  // call.
  ASSERT_TRUE(kvlink_standin::DeliverGetWindow(0, "", 0xbeef));
  EXPECT_EQ(first.codes.size(), 1u);
  EXPECT_EQ(log.codes, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(log.windows, (std::vector<std::uintptr_t>{0xbeef}));
}

TEST_F(CLinkTest, GetDocCodeHandsTheFourPartsBack) {
  ASSERT_EQ(kelvo_link_get_doc_code(9, 8, 7, &OnDocCode, &log), KELVO_OK);
  ASSERT_TRUE(kvlink_standin::DeliverDocCode(11, 22, 33, 44));
  EXPECT_EQ(log.doc_codes, (std::vector<std::vector<std::uint32_t>>{{11, 22, 33, 44}}));
  EXPECT_EQ(log.codes, (std::vector<std::int64_t>{0}));
}

TEST_F(CLinkTest, WithoutATicketUserInfoViewsAnswersFiveAtOnceAndNeverReachesTheSdk) {
  ASSERT_EQ(kelvo_link_get_user_info_views(1, 1234567890123ULL, 2, 5, 6, &OnViews, &log), KELVO_OK);
  ASSERT_EQ(log.views.size(), 1u);
  EXPECT_EQ(log.views[0], (std::pair<std::int64_t, std::string>{5, ""}));
  EXPECT_EQ(kvlink_standin::UserInfoViewsRequestCount(), 0u);
}

TEST_F(CLinkTest, InitKeepsTheStartUpValuesWithoutCallingTheSdkAndUninitReturnsItsResult) {
  // Init only keeps its values and makes no SDK call; a null second text is accepted here, while a
  // null first or third text is refused.
  ASSERT_EQ(kelvo_link_init("a", nullptr, "c", 1.25f), KELVO_OK);
  EXPECT_TRUE(kvlink_standin::Calls().empty());
  LinkLog pending;
  ASSERT_EQ(kelvo_link_get_window(1, 2, 3, 4, &OnWindow, &pending), KELVO_OK);
  ASSERT_EQ(kelvo_link_get_doc_code(1, 2, 3, &OnDocCode, &pending), KELVO_OK);
  // Uninit passes the SDK's own result out through its pointer, here 17.
  kvlink_standin::SetUnInitResult(17);
  std::int32_t result = 0;
  ASSERT_EQ(kelvo_link_uninit(&result), KELVO_OK);
  EXPECT_EQ(result, 17);
  EXPECT_EQ(pending.codes, (std::vector<std::int64_t>{KELVO_RESULT_CANCELLED, KELVO_RESULT_CANCELLED}))
      << "uninit ends both pending requests, each with one call";
  // Answers that arrive after uninit reach no callback, so each request keeps its single cancelled
  // call.
  kvlink_standin::DeliverGetWindow(0, "", 1);
  kvlink_standin::DeliverDocCode(1, 2, 3, 4);
  EXPECT_EQ(pending.codes.size(), 2u);
}

TEST_F(CLinkTest, AWindowResultFromAnotherThreadIsDeliveredOnceWhileANewRequestReplacesIt) {
  // The SDK answers on its own thread while the host asks again: each
  // request ends in exactly one call, whichever wins.
  constexpr int kRounds = 200;
  // There is one log per request and two requests per round, so 200 logs cover 100 rounds.
  std::vector<LinkLog> logs(kRounds);
  for (int i = 0; i + 1 < kRounds; i += 2) {
    ASSERT_EQ(kelvo_link_get_window(1, 2, 3, 4, &OnWindow, &logs[i]), KELVO_OK);
    // The answer races the second request. If it lands first, the first request gets code 0 and
    // the second stays pending. If the second request wins, the first gets the replaced code and
    // the answer goes to the second. Either way each request gets one call.
    std::thread sdk([] { kvlink_standin::DeliverGetWindow(0, "", 7); });
    ASSERT_EQ(kelvo_link_get_window(1, 2, 3, 4, &OnWindow, &logs[i + 1]), KELVO_OK);
    sdk.join();
  }
  std::int32_t ignored = 0;
  // A request left pending in one round is replaced by the next round's first request; uninit ends
  // the last round's pending one.
  kelvo_link_uninit(&ignored);
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(logs[i].codes.size(), 1u) << i;
}

TEST_F(CLinkTest, NullTextsCallbacksAndOutParametersAreRefused) {
  EXPECT_EQ(kelvo_link_init(nullptr, "log", "c", 1.0f), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_link_init("a", "log", nullptr, 1.0f), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_link_uninit(nullptr), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_link_get_window(1, 2, 3, 4, nullptr, &log), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_link_get_doc_code(1, 2, 3, nullptr, &log), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(kelvo_link_get_user_info_views(1, 2, 3, 4, 5, nullptr, &log), KELVO_ERROR_NULL_ARGUMENT);
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "a refused call reached the SDK";
}

}  // namespace
}  // namespace c_api_test
