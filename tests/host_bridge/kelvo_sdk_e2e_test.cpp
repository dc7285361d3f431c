// The host's view: KelvoSdk from GetKelvoSdkInstance, the process-wide
// module behind it, the stand-in host answering with its service's key and
// the simulated messenger. One process-wide instance per process, so this
// file is an executable of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "kelvo_sdk/kelvo_sdk.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/simulator.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace {

using base::variant::Variant;
using base::variant::VariantType;

void Post(int id, std::initializer_list<std::pair<const char*, Variant>> members) {
  Variant data(VariantType::kMap);
  for (const auto& member : members) data[member.first] = member.second;
  host_control::PostViewModelNotify(id, &data);
}

TEST(KelvoSdkEndToEndTest, SessionThenPrivilegedSelection) {
  host_control::Reset();
  nrtimer_control::Reset();
  nrtimer_control::UseManualClock(true);
  messenger_sim::Simulator simulator;
  ASSERT_TRUE(simulator.Start());

  // The host exchanges the messenger's key code with its own service.
  std::string auth_code, session_key;
  host_control::SetHandleObserver([&](int code, const Variant* data) {
    if (code != 1 || !data) return;
    auth_code = data->GetCStr("auth_code");
    session_key = messenger_sim::AuthService::SessionKeyFor(auth_code);
    Post(560403, {{"session_key", Variant(session_key)}});
  });

  KelvoSdk* sdk = GetKelvoSdkInstance();
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(sdk, GetKelvoSdkInstance());

  // The first KelvoSdk call creates the module, which subscribes to the view model.
  std::vector<int> codes;
  sdk->PrepareSession(std::make_unique<std::function<void(int, std::string)>>(
      [&](int code, std::string) { codes.push_back(code); }));
  EXPECT_EQ(codes, (std::vector<int>{630004})) << "no open user id yet";
  EXPECT_EQ(host_control::ViewModelSubscriberCount(560403), 1);

  Post(560400, {{"kelvo_appid", Variant("app-e2e")}});
  Post(560401, {{"kelvo_open_userid", Variant("ou-e2e")}});
  codes.clear();
  GetKelvoSdkInstance()->PrepareSession(std::make_unique<std::function<void(int, std::string)>>(
      [&](int code, std::string) { codes.push_back(code); }));
  EXPECT_TRUE(codes.empty());
  Post(560402, {{"timestamp", Variant(1700000000)}, {"noncestr", Variant("n")}, {"signature", Variant("s")}});

  EXPECT_EQ(codes, (std::vector<int>{0}));
  EXPECT_EQ(auth_code, messenger_sim::AuthService::KeyCodeFor("app-e2e", "ou-e2e"));
  const auto handles = host_control::HandleCalls();
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0].code, 2);
  EXPECT_STREQ(handles[0].data.GetCStr("open_userid"), "ou-e2e");
  EXPECT_EQ(handles[1].code, 1);

  std::vector<kvapi::KVKSelectPrivilegedContactResp> answers;
  sdk->SelectPrivilegedContant({"ou-bob"}, [&](kvapi::KVKSelectPrivilegedContactResp& r) {
    answers.push_back(r);
  }, 0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error_code, 0);
  EXPECT_EQ(answers[0].open_user_id_list, simulator.directory().OpenUserIds());

  // Neither the key code nor the session key reached the host's log.
  ASSERT_FALSE(session_key.empty());
  for (const auto& line : host_control::LogLines()) {
    EXPECT_EQ(line.message.find(auth_code), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find(session_key), std::string::npos) << line.message;
  }
  nrtimer_control::Advance(10000);
  EXPECT_EQ(codes, (std::vector<int>{0}));
  simulator.Stop();
  nrtimer_control::Reset();
  host_control::Reset();
}

}  // namespace
