// kelvo_wine_bench.exe: the library's request/answer round trip against the
// separate messenger_sim.exe, and in the same run the transport's floor: a
// raw WM_COPYDATA ping-pong between the same two processes.
//
//   kelvo_wine_bench.exe [--round-trips N] [--repetitions R] [--simulator PATH]
//
// The floor travels on the simulator's control path: a line it does not
// know comes straight back as "0cannot apply: <line>", sent from inside its
// window procedure exactly as an answer is. The line's length is chosen so
// that both directions together carry as many bytes as a request and its
// answer. Results go to stdout as one JSON object (per-trip nanoseconds of
// every repetition); a summary goes to stderr.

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
#include "kelvo_sdk/cipher/aes256.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/channel/commands.h"
#include "kelvo_sdk/channel/envelope.h"
#include "kelvo_sdk/client/request_content.h"
#include "messenger_sim/simulator.h"
#include "simulator_process.h"

namespace kelvo_bench {
namespace {

using Clock = std::chrono::steady_clock;
using messenger_sim::CopyDataWindow;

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

class Bench {
 public:
  Bench(const Options& options, SimulatorProcess* simulator) : options_(options), simulator_(simulator) {
    channel_ = std::make_shared<kvapi::ClientIpc>();
    channel_->SetAppId(kAppId);
    channel_->SetSessionKey(kSessionKey);
    keys_.Rotate(kSessionKey);
    direct_.set_handler([this](HWND, ULONG_PTR, const char* bytes, std::size_t size) -> LRESULT {
      kvapi::DecodedEnvelope decoded;
      if (bytes != nullptr && kvapi::DecodeEnvelope(std::string(bytes, size), keys_, &decoded) &&
          decoded.status.error_code == 0 && !decoded.content.empty()) {
        direct_answered_ = true;
      }
      return TRUE;
    });
    content_ = kvapi::BuildSelectPrivilegedContactContent(TypicalConfig(), TypicalRequest(), kRequestTime);
    request_bytes_ = TypicalRequestEnvelope(123456).size();
    answer_bytes_ = TypicalAnswerEnvelope(123456).size();
    // The simulator answers "0cannot apply: " and the line: 15 bytes more.
    const std::size_t line_bytes = (request_bytes_ + answer_bytes_ - 15) / 2;
    echo_line_ = "kvbench-echo-" + std::string(line_bytes - 13, 'x');
  }

  bool ready(std::string* why) const {
    if (channel_->window() == nullptr) *why = "the channel has no window";
    return channel_->window() != nullptr;
  }

  // One round trip through the library; counts answers that came late or bad.
  void RoundTrip() {
    bool answered = false;
    std::int64_t code = -1;
    channel_->Request(kCommand, content_, [&answered, &code](kvapi::Status status, const std::string&) {
      answered = true;
      code = status.error_code;
    });
    if (!answered) {
      ++late_;
      messenger_sim::PumpUntil([&answered] { return answered; }, std::chrono::seconds(2));
    }
    if (!answered || code != 0) ++failures_;
  }

  // Diagnostic: the same envelope work on both ends, but sent straight to
  // the simulator's window found once, without the channel's per-message
  // window lookups, sender check and pending map.
  void DirectRoundTrip() {
    const std::string envelope = kvapi::BuildEnvelope(++direct_id_, kAppId, kCommand, content_, kSessionKey, false);
    direct_answered_ = false;
    direct_.SendTo(simulator_->window(), envelope);
    if (!direct_answered_) ++failures_;
  }

  void Ping() {
    const std::size_t before = echo_.received();
    echo_.SendTo(simulator_->window(), echo_line_, messenger_sim::kControlTag);
    if (echo_.received() != before + 1 || echo_.last_size() != echo_line_.size() + 15) ++failures_;
  }

  void Run() {
    const int n = options_.round_trips;
    // Warm-up: code paths, allocator, the simulator's key list.
    TimePerCall(std::max(n / 10, 50), [this] { RoundTrip(); });
    TimePerCall(std::max(n / 10, 50), [this] { Ping(); });
    TimePerCall(std::max(n / 10, 50), [this] { DirectRoundTrip(); });
    simulator_->Control("clear-records");

    const std::string size = "/" + std::to_string(request_bytes_);
    Figure ours{"wine_round_trip/ours" + size, {}};
    Figure floor{"wine_round_trip/raw_copydata" + size, {}};
    Figure direct{"wine_round_trip/codec_without_lookups" + size, {}};
    const std::function<void()> runs[] = {
        [&] {
          ours.samples_ns.push_back(TimePerCall(n, [this] { RoundTrip(); }));
          simulator_->Control("clear-records");
        },
        [&] { floor.samples_ns.push_back(TimePerCall(n, [this] { Ping(); })); },
        [&] {
          direct.samples_ns.push_back(TimePerCall(n, [this] { DirectRoundTrip(); }));
          simulator_->Control("clear-records");
        },
    };
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      // The order turns with each repetition, so that drift of the machine
      // favours none of them.
      for (int i = 0; i < 3; ++i) runs[(rep + i) % 3]();
    }
    figures_.push_back(ours);
    figures_.push_back(floor);
    figures_.push_back(direct);
    RunBreakdown();
  }

  void Report() const {
    std::printf("{\"context\":{\"round_trips\":%d,\"repetitions\":%d,\"request_bytes\":%zu,\"answer_bytes\":%zu,"
                "\"floor_request_bytes\":%zu,\"floor_answer_bytes\":%zu,\"late_answers\":%ld,\"failures\":%ld,"
                "\"aes_instructions\":%s},"
                "\"results\":[",
                options_.round_trips, options_.repetitions, request_bytes_, answer_bytes_, echo_line_.size(),
                echo_line_.size() + 15, late_, failures_, kvapi::aes::HardwareAvailable() ? "true" : "false");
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
  // What the channel does per round trip besides the two messages: it
  // looks for the messenger's windows (Request, Send) and checks the
  // sender's process (window procedure).
  void RunBreakdown() {
    HWND peer = simulator_->window();
    const int n = options_.round_trips;
    Figure find_ipc{"wine_call/FindWindowW_ipc", {}};
    Figure find_main{"wine_call/FindWindowW_main_titled", {}};
    Figure pid{"wine_call/GetWindowThreadProcessId_peer", {}};
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      find_ipc.samples_ns.push_back(TimePerCall(n, [] { FindWindowW(kvapi::kPeerIpcWindowClass, nullptr); }));
      find_main.samples_ns.push_back(
          TimePerCall(n, [] { FindWindowW(kvapi::kPeerMainWindowClass, kvapi::kPeerMainWindowTitle); }));
      pid.samples_ns.push_back(TimePerCall(n, [peer] {
        DWORD process = 0;
        GetWindowThreadProcessId(peer, &process);
      }));
    }
    figures_.push_back(find_ipc);
    figures_.push_back(find_main);
    figures_.push_back(pid);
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
    for (int rep = 0; rep < options_.repetitions; ++rep) {
      request.samples_ns.push_back(TimePerCall(n, [this] {
        const std::string text = kvapi::BuildEnvelope(123456, kAppId, kCommand, content_, kSessionKey, false);
        if (text.size() != request_bytes_) ++failures_;
      }));
      decode.samples_ns.push_back(TimePerCall(n, [&] {
        kvapi::DecodedEnvelope decoded;
        if (!kvapi::DecodeEnvelope(answer, keys, &decoded) || decoded.status.error_code != 0) ++failures_;
      }));
    }
    figures_.push_back(request);
    figures_.push_back(decode);
  }

  const Options& options_;
  SimulatorProcess* simulator_;
  std::shared_ptr<kvapi::ClientIpc> channel_;
  CopyDataWindow echo_;
  CopyDataWindow direct_;
  kvapi::SessionKeys keys_;
  std::int64_t direct_id_ = 1000000000;
  bool direct_answered_ = false;
  std::string content_;
  std::string echo_line_;
  std::size_t request_bytes_ = 0;
  std::size_t answer_bytes_ = 0;
  std::vector<Figure> figures_;
  long late_ = 0;
  long failures_ = 0;
};

}  // namespace
}  // namespace kelvo_bench

int main(int argc, char** argv) {
  kelvo_bench::Options options;
  if (!kelvo_bench::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: kelvo_wine_bench.exe [--round-trips N] [--repetitions R] [--simulator PATH]\n");
    return 2;
  }
  kelvo_bench::SimulatorProcess simulator;
  std::string why;
  if (!simulator.Start(options.simulator, kelvo_bench::kSessionKey, &why)) {
    std::fprintf(stderr, "kelvo_wine_bench: %s\n", why.c_str());
    return 1;
  }
  kelvo_bench::Bench bench(options, &simulator);
  if (!bench.ready(&why)) {
    std::fprintf(stderr, "kelvo_wine_bench: %s\n", why.c_str());
    return 1;
  }
  bench.Run();
  bench.Report();
  simulator.Stop();
  return bench.failures() == 0 ? 0 : 1;
}
