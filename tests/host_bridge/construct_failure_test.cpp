// A process-wide instance whose construction fails (the host's module
// service or its view model throws, or memory runs out) leaves no observer
// and no subscription behind, and the next call builds it afresh. Its own
// process: the instance it makes lives until the test ends.

#include <gtest/gtest.h>

#include <stdexcept>

#include "kelvo_sdk/host_bridge/kelvo_sdk_instance.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace {

constexpr int kNotifyIds[] = {560400, 560401, 560402, 560403};

int LiveSubscriptions() {
  int count = 0;
  for (const int id : kNotifyIds) count += host_control::ViewModelSubscriberCount(id);
  return count;
}

TEST(ConstructFailure, EachHostFailureLeavesNothingAndTheNextCallSucceeds) {
  host_control::Reset();
  nrtimer_control::Reset();
  nrtimer_control::UseManualClock(true);
  struct Case {
    const char* why;
    bool module_service_throws;
    int subscribe_throws_at;
  };
  const Case cases[] = {
      {"GetModuleService throws", true, 0},
      {"the first SubscribeNotify throws", false, 1},
      {"the third SubscribeNotify throws, two are made", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    host_control::SetModuleServiceThrows(c.module_service_throws);
    host_control::SetSubscribeNotifyThrowsAt(c.subscribe_throws_at);
    EXPECT_THROW(KelvoSDKInstance::GetInstance(), std::runtime_error);
    EXPECT_EQ(LiveSubscriptions(), 0) << "no subscription is left behind";
    host_control::SetModuleServiceThrows(false);
    host_control::SetSubscribeNotifyThrowsAt(0);
  }

  // The next call builds the one instance; it alone is subscribed, and the
  // client's notices reach it alone (a dangling observer would be called).
  KelvoSDKInstance* instance = KelvoSDKInstance::GetInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(KelvoSDKInstance::GetInstance(), instance);
  for (const int id : kNotifyIds) EXPECT_EQ(host_control::ViewModelSubscriberCount(id), 1) << id;
  int launches = 0;
  struct Counting : KVClinetWrapperEvent {
    int* launches;
    explicit Counting(int* count) : launches(count) {}
    void FetchSession(const std::string&, const kvapi::Status&, const std::function<bool(const std::string&)>&) override {}
    void OnKelvoLaunch() override { ++*launches; }
  } counting(&launches);
  const auto wrapper = KVClinetWrapper::SharedInstance();
  wrapper->AddObserver(&counting);
  // Notifies every observer: the failed attempts' would be dangling.
  static_cast<kvapi::ClientDelegate&>(*wrapper).OnKelvoLaunch();
  EXPECT_EQ(launches, 1);
  wrapper->RemoveObserver(&counting);
  KelvoSDKInstance::DestroyForUnload();
  EXPECT_EQ(LiveSubscriptions(), 0);
}

}  // namespace
