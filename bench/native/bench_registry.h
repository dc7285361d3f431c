#pragma once

// The native benchmark binary: each figure of ours is registered beside its
// reference so that both run in the same process and the same pass.
//
// Names are "<figure>/<variant>/<size>": variant "ours", "ours_portable" or
// a reference ("openssl", "openssl_noaesni", "rapidjson_openssl",
// "raw_copydata"). scripts/bench pairs them by figure and size.

#include <cstdint>

namespace kelvo_bench {

struct Options {
  // Round trips of the memory figure (the pending map and resident memory
  // are read after them).
  std::int64_t memory_round_trips = 1000000;
  // OpenSSL was started with its AES instructions masked
  // (OPENSSL_ia32cap in the environment): its figures are then the
  // reference of our portable path.
  bool openssl_aes_masked = false;
};

// Each checks once, before timing, that ours and the reference compute the
// same bytes; false (with a message on stderr) when they do not.
bool VerifyAes();
bool VerifyBase64();
bool VerifyCodec();

void RegisterAesBenchmarks(const Options& options);
void RegisterBase64Benchmarks(const Options& options);
void RegisterCodecBenchmarks(const Options& options);
void RegisterRoundTripBenchmarks(const Options& options);

}  // namespace kelvo_bench
