// Many requests against a messenger that answers late, in random order,
// twice, with errors and with content the client cannot read, mixed with
// answers to ids never issued and announcements carrying pending ids. Every
// callback must run exactly once with its own answer, the pending table
// must drain, and the heap must not grow from round to round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/client/client_impl.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "messenger_sim/messenger_runner.h"
#include "stress_fixture.h"

namespace reliability {
namespace {

struct Delivery {
  enum Kind { kAnswer, kDuplicate, kStranger, kAnnouncement } kind = kAnswer;
  std::size_t request = 0;  // index into the round's requests
  AnswerKind answer = AnswerKind::kNormal;
  std::int64_t stranger_id = 0;
};

class RequestStress : public StressTest {};

TEST_F(RequestStress, EveryCallbackRunsOnceWithItsOwnAnswerAndNothingIsLeftBehind) {
  const std::size_t total = StressRequestCount();
  const std::size_t per_round = std::max<std::size_t>(total / 10, 1);
  std::mt19937_64 random(20240611);
  std::size_t heap_after_warm_up = 0;
  std::size_t heap_at_end = 0;
  std::size_t duplicates = 0;
  std::size_t strangers = 0;
  std::size_t announcements = 0;
  std::size_t held_most = 0;
  ledger_.reserve(total);  // the ledger is the test's, not the client's: keep it out of the heap figure

  for (std::size_t issued = 0, round = 0; issued < total; ++round) {
    const std::size_t count = std::min(per_round, total - issued);
    const std::size_t first = ledger_.size();
    peer_.held().clear();
    for (std::size_t i = 0; i < count; ++i) Issue(static_cast<Op>((issued + i) % 3));
    issued += count;
    ASSERT_EQ(peer_.held().size(), count);
    ASSERT_EQ(Pending(), count);
    held_most = std::max(held_most, Pending());

    // Each request answered once (80% normally, 10% with an envelope
    // error, 10% undecryptable); 10% answered again; 5% strangers; 2%
    // announcements that carry a pending id.
    std::vector<Delivery> deliveries;
    for (std::size_t i = 0; i < count; ++i) {
      Delivery d;
      d.request = i;
      const auto roll = random() % 10;
      d.answer = roll == 0 ? AnswerKind::kEnvelopeError : roll == 1 ? AnswerKind::kUndecryptable : AnswerKind::kNormal;
      ledger_[first + i].expected = d.answer;
      deliveries.push_back(d);
      if (random() % 10 == 0) {
        d.kind = Delivery::kDuplicate;  // the same answer again; either copy may come first
        deliveries.push_back(d);
        ++duplicates;
      }
      if (random() % 20 == 0) {
        Delivery stranger;
        stranger.kind = Delivery::kStranger;
        const std::int64_t id = peer_.held()[i].id;
        const std::int64_t candidates[] = {id + 1000000000000LL, -id, INT64_MAX - static_cast<std::int64_t>(i)};
        stranger.stranger_id = candidates[random() % 3];
        stranger.request = i;
        deliveries.push_back(stranger);
        ++strangers;
      }
      if (random() % 50 == 0) {
        Delivery announcement;
        announcement.kind = Delivery::kAnnouncement;
        announcement.request = i;
        deliveries.push_back(announcement);
        ++announcements;
      }
    }
    std::shuffle(deliveries.begin(), deliveries.end(), random);

    for (const auto& d : deliveries) {
      const HeldRequest& request = peer_.held()[d.request];
      switch (d.kind) {
        case Delivery::kAnswer:
        case Delivery::kDuplicate:
          peer_.Answer(request, d.answer);
          break;
        case Delivery::kStranger: {
          HeldRequest stranger = request;
          stranger.id = d.stranger_id;
          peer_.Answer(stranger);
          break;
        }
        case Delivery::kAnnouncement:
          peer_.Announce(request.sender, request.id);
          break;
      }
    }
    EXPECT_EQ(Pending(), 0u) << "round " << round;
    if (round == 1) heap_after_warm_up = HeapInUse();
    heap_at_end = HeapInUse();
  }

  const Tally tally = Count();
  EXPECT_EQ(tally.lost, 0u);
  EXPECT_EQ(tally.doubled, 0u);
  EXPECT_EQ(tally.wrong, 0u);
  EXPECT_EQ(tally.called, total);
  EXPECT_EQ(peer_.received(), total) << "announcements must not start requests: no operation waits for a launch";
  // The pending table, the windows and the heap are back where they were.
  if (heap_after_warm_up != 0) {
    EXPECT_LE(heap_at_end, heap_after_warm_up + 64 * 1024) << "heap grew from round to round";
  }
  std::printf("[stress] requests=%zu held_at_once=%zu duplicates=%zu strangers=%zu announcements=%zu "
              "answered=%zu lost=%zu doubled=%zu heap_growth=%lld\n",
              total, held_most, duplicates, strangers, announcements, tally.called, tally.lost, tally.doubled,
              static_cast<long long>(heap_at_end) - static_cast<long long>(heap_after_warm_up));
}

TEST_F(RequestStress, AnswersAfterTheClientIsGoneReachNoCallbackAndFreeEverything) {
  const std::size_t count = std::max<std::size_t>(StressRequestCount() / 20, 1);
  for (std::size_t i = 0; i < count; ++i) Issue(static_cast<Op>(i % 3));
  ASSERT_EQ(Pending(), count);

  // The channel outlives its client for as long as someone holds it (as
  // during a dispatch); answers then find only dead continuations.
  std::shared_ptr<kvapi::ClientIpc> channel = client_->impl->GetIpc();
  std::weak_ptr<kvapi::ClientImpl> impl = client_->impl;
  client_.reset();
  ASSERT_TRUE(impl.expired());
  std::mt19937_64 random(7);
  std::vector<HeldRequest> held = peer_.held();
  std::shuffle(held.begin(), held.end(), random);
  for (const auto& request : held) peer_.Answer(request);
  EXPECT_EQ(channel->PendingCount(), 0u);
  EXPECT_EQ(Count().called, 0u) << "a callback ran after its client was destroyed";
  EXPECT_EQ(token_.use_count(), 1) << "the dropped callbacks must be freed";

  // And once the channel is gone too, its window with it: answers go nowhere.
  channel.reset();
  for (const auto& request : held) EXPECT_EQ(peer_.Answer(request), 0);
  EXPECT_EQ(Count().called, 0u);
}

TEST_F(RequestStress, DestroyingTheClientWithRequestsPendingDropsTheirCallbacks) {
  const std::size_t count = std::max<std::size_t>(StressRequestCount() / 20, 1);
  for (std::size_t i = 0; i < count; ++i) Issue(static_cast<Op>(i % 3));
  ASSERT_EQ(Pending(), count);
  client_.reset();
  EXPECT_EQ(token_.use_count(), 1) << "pending callbacks must be freed with the channel";
  for (const auto& request : peer_.held()) EXPECT_EQ(peer_.Answer(request), 0);
  EXPECT_EQ(Count().called, 0u);
}

TEST_F(RequestStress, AClientDestroyedInsideACallbackStopsCleanly) {
  for (int i = 0; i < 8; ++i) Issue(Op::kContacts);
  // The third answer's callback drops the last owner of the client while the
  // channel is still dispatching that very answer.
  on_called_ = [this](std::size_t index) {
    if (index == 2) client_.reset();
  };
  for (const auto& request : peer_.held()) peer_.Answer(request);
  const Tally tally = Count();
  EXPECT_EQ(tally.called, 3u);
  EXPECT_EQ(tally.doubled, 0u);
  EXPECT_EQ(token_.use_count(), 1);
}

TEST_F(RequestStress, OnlyTheFirstOfManyAnnouncementsRunsTheWaitingOperation) {
  // The messenger is not running and is slow to come up: the operation waits
  // for the messenger's announcement, which then runs it once; the bursts of
  // later announcements (restarts, duplicates) run nothing.
  // "kelvo:" URLs open, but start nothing.
  messenger_sim::MessengerRunner launcher;
  ASSERT_TRUE(launcher.RegisterScheme(messenger_sim::LaunchTarget::kNothing));
  peer_.Stop();
  Issue(Op::kContacts);
  EXPECT_EQ(peer_.received(), 0u);
  ASSERT_TRUE(peer_.Start());
  const HWND app = client_->impl->GetIpc()->window();
  const std::size_t bursts = 10;
  const std::size_t burst = std::max<std::size_t>(StressRequestCount() / 1000, 10);
  std::mt19937_64 random(11);
  for (std::size_t b = 0; b < bursts; ++b) {
    peer_.held().clear();
    for (std::size_t i = 0; i < burst; ++i) peer_.Announce(app, static_cast<std::int64_t>(1 + random() % 1000));
    peer_.Announce(app, 0);  // dropped: no "respid"
    ASSERT_EQ(peer_.held().size(), b == 0 ? 1u : 0u) << "burst " << b;
    std::vector<HeldRequest> held = peer_.held();
    std::shuffle(held.begin(), held.end(), random);
    for (const auto& request : held) peer_.Answer(request);
    ASSERT_EQ(Pending(), 0u);
  }
  // One ledger entry, called once.
  EXPECT_EQ(ledger_.size(), 1u);
  EXPECT_EQ(ledger_[0].calls, 1);
  EXPECT_EQ(ledger_[0].wrong, 0);
  std::printf("[stress] announcements=%zu runs=%d lost=0 pending_after=%zu\n", bursts * (burst + 1),
              ledger_[0].calls, Pending());
  EXPECT_TRUE(messenger_sim::MessengerRunner::UnregisterScheme());
}

}  // namespace
}  // namespace reliability
