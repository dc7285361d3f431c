// kelvo_wine_bench.exe: the library's cost at the transport's floor, under
// Wine, against two peers in processes of their own, one after the other:
//
//  - messenger_sim.exe, the simulated messenger (its own work - decrypting,
//    trying keys, encrypting, recording - counts in these figures);
//  - the answering peer (this executable with --answering-peer), which
//    answers every request with a prepared envelope of the same size, so
//    that what remains above the floor is the library's own cost.
//
// For each peer, in repetitions whose order turns each time:
//  - facade: a host's whole selection, KVClinetWrapper::KVKSelectPrivilegedContact
//    to its callback;
//  - request: kvapi::ClientIpc::Request to its callback;
//  - raw: the floor, a bare WM_COPYDATA ping-pong of the same byte sizes
//    between the same two processes, answered from the peer's window
//    procedure as an answer is.
// Then wine_call/*: what single window-system calls cost here.
//
//   kelvo_wine_bench.exe [--round-trips N] [--repetitions R] [--simulator PATH]
//   kelvo_wine_bench.exe --answering-peer
//
// Results go to stdout as one JSON object (for each figure, every
// repetition's median round trip in nanoseconds; the single calls, time per
// call); a summary goes to stderr.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messenger_sim/copydata.h"
#include "messenger_sim/pump.h"
#include "../common/typical_message.h"
#include "answering_peer.h"
#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/client/reply_parsers.h"
#include "kelvo_sdk/client/request_content.h"
#include "kelvo_sdk/client/unix_time.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/simulator.h"
#include "simulator_process.h"

namespace kelvo_bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int round_trips = 2000;
  int repetitions = 7;
  std::wstring simulator;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--round-trips") {
      options->round_trips = std::atoi(value.c_str());
    } else if (arg == "--repetitions") {
      options->repetitions = std::atoi(value.c_str());
    } else if (arg == "--simulator") {
      options->simulator.assign(value.begin(), value.end());
    } else {
      return false;
    }
  }
  return options->round_trips > 0 && options->repetitions > 0;
}

// Nanoseconds per call of `body`, over `count` calls.
double TimePerCall(int count, const std::function<void()>& body) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) body();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

struct Figure {
  std::string name;
  std::vector<double> samples_ns;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The library's two ways in, and a bare window for the floor.
class Bench {
 public:
  explicit Bench(const Options& options) : options_(options) {
    channel_ = std::make_shared<kvapi::ClientIpc>();
    channel_->SetAppId(kAppId);
    channel_->SetSessionKey(kSessionKey);
    wrapper_ = std::make_shared<KVClinetWrapper>();
    content_ = kvapi::BuildSelectPrivilegedContactContent(TypicalConfig(), TypicalRequest(), kRequestTime);
    request_bytes_ = TypicalRequestEnvelope(123456).size();
    answer_bytes_ = TypicalAnswerEnvelope(123456).size();
    // The simulator's control path answers "0cannot apply: " and the line:
    // 15 bytes more; both directions together carry request and answer.
    const std::size_t line_bytes = (request_bytes_ + answer_bytes_ - 15) / 2;
    sim_echo_line_ = "kvbench-echo-" + std::string(line_bytes - 13, 'x');
    peer_echo_line_ = std::string(request_bytes_, 'r');
  }

  bool ready(std::string* why) const {
    if (channel_->window() == nullptr) *why = "the channel has no window";
    return channel_->window() != nullptr;
  }

  // With the simulator up: the facade's configuration (its key-code
  // exchange runs once here, answered inside the call) and its session key.
  void ConfigureFacade() {
    wrapper_->Init(TypicalConfig());
    wrapper_->SetSessionKey(kSessionKey);
  }

  void MeasureSimulator(SimulatorProcess* simulator) {
    HWND peer = simulator->window();
    const auto clear = [simulator] { simulator->Control("clear-records"); };
    MeasurePeer("messenger_sim", clear, [this, peer] {
      const std::size_t before = echo_.received();
      echo_.SendTo(peer, sim_echo_line_, messenger_sim::kControlTag);
      if (echo_.received() != before + 1 || echo_.last_size() != sim_echo_line_.size() + 15) ++failures_;
    });
    RunCallBreakdown(peer);
  }

  void MeasureAnsweringPeer(const AnsweringPeerProcess& answering) {
    HWND peer = answering.window();
    MeasurePeer("answering_peer", [] {}, [this, peer] {
      const std::size_t before = echo_.received();
      echo_.SendTo(peer, peer_echo_line_, kEchoTag);
      if (echo_.received() != before + 1 || echo_.last_size() != answer_bytes_) ++failures_;
    });
  }

  void Report() const {
    std::printf("{\"context\":{\"round_trips\":%d,\"repetitions\":%d,\"request_bytes\":%zu,\"answer_bytes\":%zu,"
                "\"sim_floor_request_bytes\":%zu,\"sim_floor_answer_bytes\":%zu,\"peer_floor_request_bytes\":%zu,"
                "\"peer_floor_answer_bytes\":%zu,\"late_answers\":%ld,\"failures\":%ld,\"aes_instructions\":%s},"
                "\"results\":[",
                options_.round_trips, options_.repetitions, request_bytes_, answer_bytes_, sim_echo_line_.size(),
                sim_echo_line_.size() + 15, peer_echo_line_.size(), answer_bytes_, late_, failures_,
                kvapi::aes::HardwareAvailable() ? "true" : "false");
    for (std::size_t i = 0; i < figures_.size(); ++i) {
      const Figure& f = figures_[i];
      std::printf("%s{\"name\":\"%s\",\"median_ns\":%.1f,\"min_ns\":%.1f,\"samples_ns\":[", i == 0 ? "" : ",",
                  f.name.c_str(), Median(f.samples_ns), *std::min_element(f.samples_ns.begin(), f.samples_ns.end()));
      for (std::size_t j = 0; j < f.samples_ns.size(); ++j) std::printf("%s%.1f", j == 0 ? "" : ",", f.samples_ns[j]);
      std::printf("]}");
    }
    std::printf("]}\n");
    for (const Figure& f : figures_) std::fprintf(stderr, "%-48s %10.1f us\n", f.name.c_str(), Median(f.samples_ns) / 1000);
    std::fprintf(stderr, "late answers %ld, failures %ld\n", late_, failures_);
  }

  long failures() const { return failures_; }

 private:
  // Waits for an answer that did not come inside the call; counts it.
  void Settle(const bool& answered, std::int64_t code) {
    if (!answered) {
      ++late_;
      messenger_sim::PumpUntil([&answered] { return answered; }, std::chrono::seconds(2));
    }
    if (!answered || code != 0) ++failures_;
  }

  void FacadeSelection() {
    bool answered = false;
    std::int64_t code = -1;
    wrapper_->KVKSelectPrivilegedContact(selection_,
                                         [&answered, &code](kvapi::KVKSelectPrivilegedContactResp& resp) {
                                           answered = true;
                                           code = resp.error_code;
                                         });
    Settle(answered, code);
  }

  void Request() {
    bool answered = false;
    std::int64_t code = -1;
    channel_->Request(kCommand, content_, [&answered, &code](kvapi::Status status, const std::string&) {
      answered = true;
      code = status.error_code;
    });
    Settle(answered, code);
  }

  // facade, request and raw against one peer; `after_run` after each
  // repetition (the simulator's records are emptied, untimed).
  void MeasurePeer(const std::string& peer, const std::function<void()>& after_run,
                   const std::function<void()>& raw_ping) {
    const int n = options_.round_trips;
    // Warm-up: code paths, allocator, the peer's first lookup.
    TimePerCall(std::max(n / 10, 50), [this] { FacadeSelection(); });
    TimePerCall(std::max(n / 10, 50), [this] { Request(); });
    TimePerCall(std::max(n / 10, 50), raw_ping);
    after_run();

    const std::string prefix = "wine_round_trip/" + peer + "/";
    Figure facade{prefix + "facade", {}};
    Figure request{prefix + "request", {}};
    Figure raw{prefix + "raw", {}};
    const std::function<void()> bodies[] = {[this] { FacadeSelection(); }, [this] { Request(); }, raw_ping};
    // A repetition interleaves the three in short blocks whose order turns,
    // so that other work on the machine, which comes and goes within
    // seconds, weighs on each of them alike; each repetition's three figures
    // are a pair to the raw one (report.py takes the median of their ratios).
    // Each round trip is timed on its own and a repetition's figure is the
    // median: a trip that the scheduler holds up for milliseconds would
    // otherwise move a mean by several per cent, more than the differences
    // measured here.
    const int blocks = std::max(1, std::min(n / 50, 40));
    const int per_block = std::max(1, n / blocks);
    std::vector<double> trips_ns[3];
    for (auto& trips : trips_ns) trips.reserve(static_cast<std::size_t>(blocks) * per_block);
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      for (auto& trips : trips_ns) trips.clear();
      for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < 3; ++i) {
          const int which = (rep + block + i) % 3;
          for (int trip = 0; trip < per_block; ++trip) trips_ns[which].push_back(TimePerCall(1, bodies[which]));
        }
      }
      after_run();  // untimed: the simulator's records of this repetition
      facade.samples_ns.push_back(Median(trips_ns[0]));
      request.samples_ns.push_back(Median(trips_ns[1]));
      raw.samples_ns.push_back(Median(trips_ns[2]));
    }
    figures_.push_back(facade);
    figures_.push_back(request);
    figures_.push_back(raw);
  }

  // What single calls cost here: the lookups the library used to make per
  // round trip, the checks it makes now only when something changed, and
  // the read of its own window's user data.
  void RunCallBreakdown(HWND peer) {
    const int n = options_.round_trips;
    HWND own = channel_->window();
    Figure find_ipc{"wine_call/FindWindowW_ipc", {}};
    Figure find_main{"wine_call/FindWindowW_main_titled", {}};
    Figure pid{"wine_call/GetWindowThreadProcessId_peer", {}};
    Figure is_window{"wine_call/IsWindow_peer", {}};
    Figure user_data{"wine_call/GetWindowLongPtrW_own", {}};
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      find_ipc.samples_ns.push_back(TimePerCall(n, [] { FindWindowW(kvapi::kPeerIpcWindowClass, nullptr); }));
      find_main.samples_ns.push_back(
          TimePerCall(n, [] { FindWindowW(kvapi::kPeerMainWindowClass, kvapi::kPeerMainWindowTitle); }));
      pid.samples_ns.push_back(TimePerCall(n, [peer] {
        DWORD process = 0;
        GetWindowThreadProcessId(peer, &process);
      }));
      is_window.samples_ns.push_back(TimePerCall(n, [peer] { IsWindow(peer); }));
      user_data.samples_ns.push_back(TimePerCall(n, [own] { GetWindowLongPtrW(own, GWLP_USERDATA); }));
    }
    for (Figure* f : {&find_ipc, &find_main, &pid, &is_window, &user_data}) figures_.push_back(*f);
    RunCodecBreakdown();
  }

  // The envelope work of one round trip on the library's side, in this
  // process and build: the request as Send writes it, the answer as
  // OnMessage decodes it.
  void RunCodecBreakdown() {
    const int n = options_.round_trips;
    const std::string answer = TypicalAnswerEnvelope(123456);
    kvapi::SessionKeys keys;
    keys.Rotate(kSessionKey);
    Figure request{"wine_call/codec_request_envelope", {}};
    Figure decode{"wine_call/codec_answer_decode", {}};
    // The facade's own share: the clock read for "request_time", the
    // content made of the record, the answer's content made into a record.
    Figure clock{"wine_call/clock_unix_time", {}};
    Figure content{"wine_call/facade_request_content", {}};
    Figure parse{"wine_call/facade_reply_parse", {}};
    const std::string answer_content = TypicalAnswerContent();
    const kvapi::Config config = TypicalConfig();
    const kvapi::KVKSelectPrivilegedContactReq record = TypicalRequest();
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      clock.samples_ns.push_back(TimePerCall(n, [this] {
        if (kvapi::CurrentUnixTime() < kRequestTime) ++failures_;
      }));
      content.samples_ns.push_back(TimePerCall(n, [&] {
        if (kvapi::BuildSelectPrivilegedContactContent(config, record, kRequestTime).size() != content_.size()) {
          ++failures_;
        }
      }));
      parse.samples_ns.push_back(TimePerCall(n, [&] {
        kvapi::KVKSelectPrivilegedContactResp resp;
        if (!kvapi::ParseSelectPrivilegedContactReply(answer_content, &resp)) ++failures_;
      }));
      request.samples_ns.push_back(TimePerCall(n, [this] {
        const std::string text = kvapi::BuildEnvelope(123456, kAppId, kCommand, content_, kSessionKey, false);
        if (text.size() != request_bytes_) ++failures_;
      }));
      decode.samples_ns.push_back(TimePerCall(n, [&] {
        kvapi::DecodedEnvelope decoded;
        if (!kvapi::DecodeEnvelope(answer, keys, &decoded) || decoded.status.error_code != 0) ++failures_;
      }));
    }
    for (Figure* f : {&request, &decode, &clock, &content, &parse}) figures_.push_back(*f);
  }

  const Options& options_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
  std::shared_ptr<KVClinetWrapper> wrapper_;
  messenger_sim::CopyDataWindow echo_;
  // The host's record is its own to build: made once, outside the timing.
  const kvapi::KVKSelectPrivilegedContactReq selection_ = TypicalRequest();
  std::string content_;
  std::string sim_echo_line_;
  std::string peer_echo_line_;
  std::size_t request_bytes_ = 0;
  std::size_t answer_bytes_ = 0;
  std::vector<Figure> figures_;
  long late_ = 0;
  long failures_ = 0;
};

}  // namespace
}  // namespace kelvo_bench

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--answering-peer") return kelvo_bench::RunAnsweringPeer();
  kelvo_bench::Options options;
  if (!kelvo_bench::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: kelvo_wine_bench.exe [--round-trips N] [--repetitions R] [--simulator PATH]\n");
    return 2;
  }
  kelvo_bench::Bench bench(options);
  std::string why;
  if (!bench.ready(&why)) {
    std::fprintf(stderr, "kelvo_wine_bench: %s\n", why.c_str());
    return 1;
  }
  {
    kelvo_bench::SimulatorProcess simulator;
    if (!simulator.Start(options.simulator, kelvo_bench::kSessionKey, &why)) {
      std::fprintf(stderr, "kelvo_wine_bench: %s\n", why.c_str());
      return 1;
    }
    bench.ConfigureFacade();
    bench.MeasureSimulator(&simulator);
    simulator.Stop();
  }
  {
    kelvo_bench::AnsweringPeerProcess answering;
    if (!answering.Start(&why)) {
      std::fprintf(stderr, "kelvo_wine_bench: %s\n", why.c_str());
      return 1;
    }
    bench.MeasureAnsweringPeer(answering);
    answering.Stop();
  }
  bench.Report();
  return bench.failures() == 0 ? 0 : 1;
}
