// A long run through the facade against messenger_sim.exe, a process of its
// own, killed with TerminateProcess and started again by the library at
// random about every 200 operations (with one request left pending at each
// kill), and made to announce itself again at random (a restart, a second
// instance, a duplicate broadcast: each must run nothing again). Every
// operation must be answered exactly once, and the process's
// handle count and private bytes must stay flat from the first measure to
// the last. Operations: 1,000 by default; KELVO_SOAK_OPERATIONS=10000 for the
// full run.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/auth_service.h"
#include "support/process_footprint_win.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"

namespace reliability {
namespace {

using messenger_sim::PumpUntil;

using std::chrono::seconds;

std::size_t SoakOperations() {
  const char* text = std::getenv("KELVO_SOAK_OPERATIONS");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? static_cast<std::size_t>(value) : 1000;
}

using Footprint = reliability::ProcessFootprint;

Footprint Measure() { return reliability::MeasureProcess(); }

// The host's part: observer of the facade, turning key codes into keys.
class Host : public KVClinetWrapperEvent {
 public:
  explicit Host(KVClinetWrapper* wrapper) : wrapper_(wrapper) {}
  void FetchSession(const std::string& code, const kvapi::Status& status,
                    const std::function<bool(const std::string&)>&) override {
    ++sessions;
    if (status.error_code == 0 && !code.empty()) {
      wrapper_->SetSessionKey(messenger_sim::AuthService::SessionKeyFor(code));
    }
  }
  void OnKelvoLaunch() override { ++launches; }

  int sessions = 0;
  int launches = 0;

 private:
  KVClinetWrapper* wrapper_;
};

TEST(FacadeSoak, EveryOperationAnsweredOnceAcrossKillsWithFlatHandlesAndMemory) {
  const std::size_t operations = SoakOperations();
  messenger_sim::MessengerRunner messenger;
  messenger.End();
  ASSERT_TRUE(messenger.RegisterScheme());

  auto wrapper = std::make_shared<KVClinetWrapper>();
  Host host(wrapper.get());
  wrapper->AddObserver(&host);
  kvapi::Config config;
  config.appid = "app-soak";
  config.open_userid = "ou-alice";
  wrapper->Init(config);
  ASSERT_TRUE(PumpUntil([&] { return host.sessions > 0; }, seconds(30))) << "no session";

  std::vector<int> calls(operations, 0);
  std::vector<std::int64_t> codes(operations, -1);
  std::mt19937 random(20261213);
  std::uniform_int_distribution<std::size_t> gap(150, 250);
  std::size_t next_kill = gap(random);
  std::uniform_int_distribution<int> percent(0, 99);
  std::size_t kills = 0, gone = 0, wrong = 0, announcements = 0;
  const std::size_t warm_up = operations >= 5000 ? 1000 : operations / 5;
  Footprint first, last;

  for (std::size_t i = 0; i < operations; ++i) {
    if (i == warm_up) first = Measure();
    const bool kill_now = i == next_kill;
    if (!kill_now && percent(random) < 3 && messenger.IsRunning()) {
      ASSERT_TRUE(messenger.Apply("announce-now")) << "at " << i;
      ++announcements;
    }
    // Left unanswered, then the messenger dies under it.
    if (kill_now) ASSERT_TRUE(messenger.Apply("next 1 no-answer")) << "at " << i;
    auto record = [&calls, &codes, i](std::int64_t code) {
      ++calls[i];
      codes[i] = code;
    };
    switch (i % 3) {
      case 0:
        wrapper->SelectContact(config, [record](kvapi::Status status, const std::vector<kvapi::ContactNode>&) {
          record(status.error_code);
        });
        break;
      case 1:
        wrapper->KVKSelectPrivilegedContact(
            kvapi::KVKSelectPrivilegedContactReq(),
            [record](kvapi::KVKSelectPrivilegedContactResp& resp) { record(resp.error_code); });
        break;
      default:
        wrapper->KVKSelectUserDialTicketReq(
            kvapi::KVKSelectUserDialTicketReq(),
            [record](kvapi::KVKSelectUserDialTicketResp& resp) { record(resp.error_code); });
    }
    if (kill_now) {
      ASSERT_EQ(calls[i], 0) << "held by the messenger";
      ASSERT_TRUE(messenger.Kill()) << "at " << i;
      ++kills;
      next_kill = i + gap(random);
    }
    ASSERT_TRUE(PumpUntil([&] { return calls[i] > 0; }, seconds(30))) << "operation " << i << " unanswered";
    const std::int64_t expected = kill_now ? kvapi::kStatusPeerGone : 0;
    if (codes[i] != expected) ++wrong;
    if (codes[i] == kvapi::kStatusPeerGone) ++gone;
  }
  // Late duplicates would arrive by now.
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  last = Measure();

  std::size_t answered = 0, doubled = 0;
  for (const int count : calls) {
    if (count >= 1) ++answered;
    if (count > 1) ++doubled;
  }
  const long long handle_growth = static_cast<long long>(last.handles) - first.handles;
  const long long slot_growth = static_cast<long long>(last.handle_slot) - static_cast<long long>(first.handle_slot);
  const long long private_growth =
      static_cast<long long>(last.private_bytes) - static_cast<long long>(first.private_bytes);
  std::printf(
      "[soak] operations=%zu answered=%zu doubled=%zu pending=%zu wrong=%zu kills=%zu gone=%zu launches=%d "
      "extra-announcements=%zu\n",
      operations, answered, doubled, operations - answered, wrong, kills, gone, host.launches, announcements);
  std::printf(
      "[soak] after %zu: handles=%lu handle-slot=%lu private=%zu; at the end: handles=%lu handle-slot=%lu "
      "private=%zu (growth %lld handles, %lld slots, %lld bytes)\n",
      warm_up, static_cast<unsigned long>(first.handles), static_cast<unsigned long>(first.handle_slot),
      first.private_bytes, static_cast<unsigned long>(last.handles), static_cast<unsigned long>(last.handle_slot),
      last.private_bytes, handle_growth, slot_growth, private_growth);
  EXPECT_EQ(answered, operations);
  EXPECT_EQ(doubled, 0u);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(gone, kills);
  EXPECT_GE(host.launches, static_cast<int>(kills));
  // Flat: a leak per operation or per restart would show in the thousands.
  EXPECT_LE(handle_growth, 8);
  EXPECT_LE(slot_growth, 8);
  EXPECT_LE(private_growth, 2 * 1024 * 1024);

  wrapper.reset();
  messenger.End();
}

}  // namespace
}  // namespace reliability
