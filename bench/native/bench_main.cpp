// kelvo_bench: our transport pieces against their references, each pair in
// one run. Besides Google Benchmark's flags it takes
//   --kelvo_memory_round_trips=N   round trips of the memory figure (1000000)
// Start it with OPENSSL_ia32cap="~0x200000200000000" to measure OpenSSL
// without AES instructions (the reference of our portable path); the
// reference is then named "openssl_noaesni".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_registry.h"
#include "kelvo_sdk/cipher/aes256.h"
#include "openssl_support.h"

namespace {

constexpr char kRoundTripsFlag[] = "--kelvo_memory_round_trips=";

// Takes our own flags out of argv before Google Benchmark sees it.
bool TakeOwnFlags(int* argc, char** argv, kelvo_bench::Options* options) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, kRoundTripsFlag, sizeof kRoundTripsFlag - 1) == 0) {
      char* end = nullptr;
      const long long value = std::strtoll(arg + sizeof kRoundTripsFlag - 1, &end, 10);
      if (end == nullptr || *end != '\0' || value <= 0) {
        std::fprintf(stderr, "bad %s\n", arg);
        return false;
      }
      options->memory_round_trips = value;
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kelvo_bench::Options options;
  if (!TakeOwnFlags(&argc, argv, &options)) return 2;
  options.openssl_aes_masked = kelvo_bench::OpenSslAesMaskedByEnvironment();

  if (!kelvo_bench::VerifyAes() || !kelvo_bench::VerifyBase64() || !kelvo_bench::VerifyCodec()) return 1;

  kelvo_bench::RegisterAesBenchmarks(options);
  kelvo_bench::RegisterBase64Benchmarks(options);
  kelvo_bench::RegisterCodecBenchmarks(options);
  kelvo_bench::RegisterRoundTripBenchmarks(options);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::AddCustomContext("cpu_model", kelvo_bench::CpuModel());
  benchmark::AddCustomContext("cpu_aes_instructions", kvapi::aes::HardwareAvailable() ? "yes" : "no");
  benchmark::AddCustomContext("openssl_aes_instructions", options.openssl_aes_masked ? "masked" : "as detected");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
