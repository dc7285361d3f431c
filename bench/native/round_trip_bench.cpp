// The request/answer round trip through kvapi::ClientIpc with the messenger
// simulator in this process (the in-process window system delivers the
// answer inside SendMessageW), beside a raw WM_COPYDATA ping-pong of the
// same envelopes between two windows of the same window system; and the
// memory figure: many round trips, then the pending map and the growth of
// resident memory.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <win32_standin/control.h>

#include "messenger_sim/copydata.h"
#include "../common/typical_message.h"
#include "bench_registry.h"
#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/client/request_content.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/simulator.h"

namespace kelvo_bench {
namespace {

using messenger_sim::CopyDataWindow;

// The simulator keeps every envelope it sees; it is emptied this often so
// that its records neither cost time nor count as our memory.
constexpr std::int64_t kRecorderClearInterval = 1024;
constexpr std::int64_t kMemoryWarmUp = 20000;

std::string TypicalContent() {
  return kvapi::BuildSelectPrivilegedContactContent(TypicalConfig(), TypicalRequest(), kRequestTime);
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t total_pages = 0, resident_pages = 0;
  statm >> total_pages >> resident_pages;
  return resident_pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The messenger and the library's channel, as a host process has them.
struct Conversation {
  messenger_sim::Simulator simulator;
  std::shared_ptr<kvapi::ClientIpc> channel;
  std::string content = TypicalContent();
  std::int64_t trips = 0;

  Conversation() {
    simulator.TrustSessionKey(kSessionKey);
    simulator.Start();
    channel = std::make_shared<kvapi::ClientIpc>();
    channel->SetAppId(kAppId);
    channel->SetSessionKey(kSessionKey);
  }

  bool ok() const { return simulator.started() && channel->window() != nullptr; }

  // One request whose answer must arrive before Request returns.
  bool RoundTrip() {
    bool answered = false;
    std::int64_t code = -1;
    channel->Request(kCommand, content, [&answered, &code](kvapi::Status status, const std::string&) {
      answered = true;
      code = status.error_code;
    });
    if (++trips % kRecorderClearInterval == 0) simulator.recorder().Clear();
    return answered && code == 0;
  }
};

void OursRoundTrip(benchmark::State& state) {
  kvapi::aes::SetHardwareEnabled(true);
  Conversation conversation;
  if (!conversation.ok()) {
    state.SkipWithError("simulator or channel window missing");
    return;
  }
  for (auto _ : state) {
    if (!conversation.RoundTrip()) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
}

// A host's whole selection: the facade from the call to its callback, the
// messenger up and the session key set (the steady state).
void FacadeRoundTrip(benchmark::State& state) {
  kvapi::aes::SetHardwareEnabled(true);
  Conversation conversation;
  if (!conversation.ok()) {
    state.SkipWithError("simulator or channel window missing");
    return;
  }
  auto wrapper = std::make_shared<KVClinetWrapper>();
  wrapper->Init(TypicalConfig());
  wrapper->SetSessionKey(kSessionKey);
  // The host's record is its own to build; the figure is the library's.
  const kvapi::KVKSelectPrivilegedContactReq request = TypicalRequest();
  for (auto _ : state) {
    bool answered = false;
    std::int32_t code = -1;
    wrapper->KVKSelectPrivilegedContact(request, [&answered, &code](kvapi::KVKSelectPrivilegedContactResp& resp) {
      answered = true;
      code = resp.error_code;
    });
    if (++conversation.trips % kRecorderClearInterval == 0) conversation.simulator.recorder().Clear();
    if (!answered || code != 0) {
      state.SkipWithError("selection failed");
      break;
    }
  }
}

// The two envelopes of one round trip, byte for byte as they travel.
struct Envelopes {
  std::string request;
  std::string answer;
};

const Envelopes& TypicalEnvelopes() {
  static const Envelopes envelopes = [] {
    Envelopes e;
    // Request ids of a long run have six digits, as the codec figure's.
    e.request = TypicalRequestEnvelope(123456);
    e.answer = TypicalAnswerEnvelope(123456);
    return e;
  }();
  return envelopes;
}

void RawCopyDataRoundTrip(benchmark::State& state) {
  const Envelopes& envelopes = TypicalEnvelopes();
  CopyDataWindow app;
  std::unique_ptr<CopyDataWindow> peer;
  {
    // The peer's window belongs to the messenger's (simulated) process.
    win32_standin::ScopedProcess process(messenger_sim::kSimulatorProcessId);
    peer = std::make_unique<CopyDataWindow>();
  }
  peer->set_reply(envelopes.answer);
  for (auto _ : state) {
    const std::size_t before = app.received();
    app.SendTo(peer->window(), envelopes.request);
    if (app.received() != before + 1) {
      state.SkipWithError("no answer inside SendMessageW");
      break;
    }
  }
}

void MemoryRoundTrips(benchmark::State& state, std::int64_t round_trips) {
  kvapi::aes::SetHardwareEnabled(true);
  Conversation conversation;
  if (!conversation.ok()) {
    state.SkipWithError("simulator or channel window missing");
    return;
  }
  std::int64_t failures = 0;
  std::size_t baseline = 0, after = 0, peak = 0;
  double elapsed_ns = 0;
  for (auto _ : state) {
    // Allocator pools and the simulator's record vector reach their
    // working size first.
    for (std::int64_t i = 0; i < std::min(kMemoryWarmUp, round_trips); ++i) failures += conversation.RoundTrip() ? 0 : 1;
    baseline = ResidentBytes();
    peak = baseline;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 1; i <= round_trips; ++i) {
      failures += conversation.RoundTrip() ? 0 : 1;
      if (i % 65536 == 0) peak = std::max(peak, ResidentBytes());
    }
    elapsed_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    after = ResidentBytes();
    peak = std::max(peak, after);
  }
  const double kib = 1024.0;
  state.counters["round_trips"] = static_cast<double>(round_trips);
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["pending_after"] = static_cast<double>(conversation.channel->PendingCount());
  state.counters["rss_baseline_kib"] = static_cast<double>(baseline) / kib;
  state.counters["rss_growth_kib"] = (static_cast<double>(after) - static_cast<double>(baseline)) / kib;
  state.counters["rss_peak_growth_kib"] = (static_cast<double>(peak) - static_cast<double>(baseline)) / kib;
  state.counters["ns_per_round_trip"] = elapsed_ns / static_cast<double>(round_trips);
}

}  // namespace

void RegisterRoundTripBenchmarks(const Options& options) {
  const auto request_bytes = static_cast<std::int64_t>(TypicalEnvelopes().request.size());
  benchmark::RegisterBenchmark("round_trip/ours", OursRoundTrip)->Arg(request_bytes);
  benchmark::RegisterBenchmark("round_trip/facade", FacadeRoundTrip)->Arg(request_bytes);
  benchmark::RegisterBenchmark("round_trip/raw_copydata", RawCopyDataRoundTrip)->Arg(request_bytes);
  benchmark::RegisterBenchmark("round_trip_memory/ours", MemoryRoundTrips, options.memory_round_trips)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace kelvo_bench
