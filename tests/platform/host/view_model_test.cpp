/*
 * Tests the view model that the module service returns for one id, along with host_control hooks
 * that switch its presence, post notifications to subscribers, record calls and observe Handle
 * requests. Each GetViewModel call yields a separate attachment. Subscriptions and recorded calls
 * are kept per attachment, and clearing, detaching or destroying one attachment stops delivery
 * only to its own handlers. Handle calls are recorded with a copy of their data and passed to an
 * observer, which may answer at once by posting a notification. Reset clears records, the observer
 * and the absent state, but keeps subscriptions that are still live.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/module/module_service.h"
#include "quorvin_standin/host_control.h"

using base::variant::Variant;
using base::variant::VariantType;
using host_control::ViewModelCall;

namespace {

// Each call is a new attachment, as CallsAreRecordedPerAttachment checks, so tests keep the
// pointer they subscribed through.
std::shared_ptr<framework::ViewModel> GetViewModel(int id = host_control::kViewModelId) {
  return framework::module::GetModuleService()->GetContext()->GetViewModel(id);
}

Variant TextMap(const char* key, const char* value) {
  Variant map(VariantType::kMap);
  map[key] = Variant(value);
  return map;
}

class ViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { host_control::Reset(); }
  void TearDown() override { host_control::Reset(); }
};

TEST_F(ViewModelTest, OnlyViewModel99ExistsAndItCanBeMadeAbsent) {
  EXPECT_NE(GetViewModel(), nullptr);
  EXPECT_EQ(GetViewModel(98), nullptr);
  host_control::SetViewModelPresent(false);
  EXPECT_EQ(GetViewModel(), nullptr);
  // Reset restores presence, shown by the lookup succeeding again.
  host_control::Reset();
  EXPECT_NE(GetViewModel(), nullptr);
}

TEST_F(ViewModelTest, NotificationsReachSubscribersInOrderWithANullSecondArgument) {
  auto view_model = GetViewModel();
  std::vector<std::string> seen;
  view_model->SubscribeNotify(
      1, [&](const Variant* data, const Variant* extra) {
        seen.push_back(std::string("a:") + data->GetCStr("k"));
        EXPECT_EQ(extra, nullptr);
      }, 0);
  view_model->SubscribeNotify(1, [&](const Variant* data, const Variant*) { seen.push_back("b"); }, 0);
  view_model->SubscribeNotify(2, [&](const Variant*, const Variant*) { seen.push_back("other"); }, 0);
  // Handlers are registered before CompleteSubscribe; the id-2 handler is not run by the post on
  // id 1, so the count of 2 covers only the two id-1 handlers.
  view_model->CompleteSubscribe(0);

  const Variant data = TextMap("k", "v");
  EXPECT_EQ(host_control::PostViewModelNotify(1, &data), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:v", "b"}));
  EXPECT_EQ(host_control::ViewModelSubscriberCount(1), 2);
}

TEST_F(ViewModelTest, CallsAreRecordedPerAttachment) {
  auto first = GetViewModel();
  auto second = GetViewModel();
  first->SubscribeNotify(7, [](const Variant*, const Variant*) {}, 0);
  first->CompleteSubscribe(0);
  second->ClearNotify();
  first->DetachViewModel();
  const auto calls = host_control::ViewModelCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, ViewModelCall::kSubscribeNotify);
  EXPECT_EQ(calls[0].arg, 7);
  EXPECT_EQ(calls[1].kind, ViewModelCall::kCompleteSubscribe);
  EXPECT_EQ(calls[2].kind, ViewModelCall::kClearNotify);
  EXPECT_EQ(calls[3].kind, ViewModelCall::kDetachViewModel);
  // Attachment ids tell callers apart: first's subscribe and detach share one, while second's
  // clear has another.
  EXPECT_EQ(calls[0].attachment, calls[3].attachment);
  EXPECT_NE(calls[0].attachment, calls[2].attachment);
}

TEST_F(ViewModelTest, ClearDetachAndDestructionStopDeliveryOfThatAttachmentOnly) {
  int first_count = 0, second_count = 0;
  auto first = GetViewModel();
  auto second = GetViewModel();
  first->SubscribeNotify(5, [&](const Variant*, const Variant*) { ++first_count; }, 0);
  second->SubscribeNotify(5, [&](const Variant*, const Variant*) { ++second_count; }, 0);
  // Trace: first is cleared before any post, so only second's handler runs (1); after second
  // detaches nothing is left (0); third subscribes and is destroyed by reset, so again 0, leaving
  // first_count at 0 and second_count at 1.
  first->ClearNotify();
  EXPECT_EQ(host_control::PostViewModelNotify(5, nullptr), 1);
  second->DetachViewModel();
  EXPECT_EQ(host_control::PostViewModelNotify(5, nullptr), 0);

  auto third = GetViewModel();
  third->SubscribeNotify(5, [&](const Variant*, const Variant*) { ++first_count; }, 0);
  third.reset();
  EXPECT_EQ(host_control::PostViewModelNotify(5, nullptr), 0);
  EXPECT_EQ(first_count, 0);
  EXPECT_EQ(second_count, 1);
}

TEST_F(ViewModelTest, AHandlerMayClearItsOwnSubscriptionsWhileRunning) {
  auto view_model = GetViewModel();
  int calls = 0;
  view_model->SubscribeNotify(3, [&](const Variant*, const Variant*) {
    ++calls;
    view_model->ClearNotify();  // destroys the stored handler while it runs
  }, 0);
  // Delivery has to tolerate the handler clearing itself; the next post finds nothing and returns
  // 0.
  EXPECT_EQ(host_control::PostViewModelNotify(3, nullptr), 1);
  EXPECT_EQ(host_control::PostViewModelNotify(3, nullptr), 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(ViewModelTest, HandleIsRecordedWithACopyAndTheObserverMayAnswerAtOnce) {
  auto view_model = GetViewModel();
  std::string answered;
  view_model->SubscribeNotify(560403, [&](const Variant* data, const Variant*) {
    answered = data->GetCStr("session_key");
  }, 0);
  // The observer answers only code 1 with data, by posting the reply straight to the subscribers
  // on 560403; the later code-2 call without data is ignored.
  host_control::SetHandleObserver([](int code, const Variant* data) {
    if (code != 1 || !data) return;
    const Variant reply = TextMap("session_key", (std::string("key-for-") + data->GetCStr("auth_code")).c_str());
    host_control::PostViewModelNotify(560403, &reply);
  });
  {
    const Variant request = TextMap("auth_code", "abc");
    view_model->Handle(1, &request);
  }
  view_model->Handle(2, nullptr);
  EXPECT_EQ(answered, "key-for-abc");
  const auto calls = host_control::HandleCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, 1);
  EXPECT_TRUE(calls[0].has_data);
  EXPECT_STREQ(calls[0].data.GetCStr("auth_code"), "abc");  // the request itself is gone
  EXPECT_EQ(calls[1].code, 2);
  EXPECT_FALSE(calls[1].has_data);
}

TEST_F(ViewModelTest, ResetClearsRecordsButKeepsLiveSubscriptions) {
  auto view_model = GetViewModel();
  int calls = 0;
  view_model->SubscribeNotify(9, [&](const Variant*, const Variant*) { ++calls; }, 0);
  view_model->Handle(1, nullptr);
  host_control::SetHandleObserver([&](int, const Variant*) { calls += 100; });
  // Reset drops the observer set above, so the Handle after it adds nothing; the subscription made
  // before Reset still gets the post, which leaves calls at 1.
  host_control::Reset();
  EXPECT_TRUE(host_control::HandleCalls().empty());
  EXPECT_TRUE(host_control::ViewModelCalls().empty());
  view_model->Handle(1, nullptr);
  EXPECT_EQ(host_control::PostViewModelNotify(9, nullptr), 1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
