// Base64 without line breaks, ours against OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock. Sizes are the binary side: 64 B (the smallest content,
// 88 characters), 1 KiB and 64 KiB. Both write into buffers kept from one
// iteration to the next.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "kelvo_sdk/cipher/base64.h"

namespace kelvo_bench {
namespace {

// Sizes are the binary side of both directions, so encode and decode figures line up by the same
// argument.
const std::int64_t kSizes[] = {64, 1024, 64 * 1024};

// Produces deterministic bytes from an xorshift step with a fixed seed, so every run encodes the
// same input.
std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 0x9e3779b9u;
  for (auto& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Each byte is the low 8 bits of the current state.
    c = static_cast<char>(x);
  }
  return bytes;
}

// Four characters per three-byte group, rounded up. 64 bytes give 22 groups, or 88 characters. 1
// byte gives 4.
std::size_t EncodedSize(std::size_t size) { return (size + 2) / 3 * 4; }

void OursEncode(benchmark::State& state) {
  const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    kvapi::Base64Encode(bytes.data(), bytes.size(), &text);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSslEncode(benchmark::State& state) {
  const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
  // The extra byte holds the NUL that EVP_EncodeBlock writes after the text.
  std::vector<unsigned char> text(EncodedSize(bytes.size()) + 1);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (auto _ : state) {
    // The returned length goes through DoNotOptimize so the call is not dropped.
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), in, static_cast<int>(bytes.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OursDecode(benchmark::State& state) {
  // The text is built once outside the loop, so only decoding is timed. `bytes` keeps its capacity
  // across iterations.
  const std::string text = kvapi::Base64Encode(RandomBytes(static_cast<std::size_t>(state.range(0))));
  std::string bytes;
  for (auto _ : state) {
    kvapi::Base64Decode(text.data(), text.size(), &bytes);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  // Throughput counts binary bytes, not characters, to stay comparable with the encode figures.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSslDecode(benchmark::State& state) {
  const std::string text = kvapi::Base64Encode(RandomBytes(static_cast<std::size_t>(state.range(0))));
  // Leaves room for three bytes per four characters plus slack, kept for the whole run like ours.
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(bytes.data(), in, static_cast<int>(text.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
  auto* b = benchmark::RegisterBenchmark(name, fn);
  for (std::int64_t size : kSizes) b->Arg(size);
}

}  // namespace

bool VerifyBase64() {
  // Sizes 1 and 2 end the text in "==" and "=". Size 3 ends in no padding, and the larger sizes
  // exercise full runs.
  for (std::size_t size : {1, 2, 3, 64, 1000, 1024}) {
    const std::string bytes = RandomBytes(size);
    const std::string ours = kvapi::Base64Encode(bytes);
    std::vector<unsigned char> theirs(EncodedSize(size) + 1);
    // The returned length excludes the trailing NUL, so it bounds the comparison with ours.
    const int length =
        EVP_EncodeBlock(theirs.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(size));
    // OpenSSL decodes our text, so each implementation checks the other in both directions.
    std::vector<unsigned char> decoded(ours.size() / 4 * 3 + 3);
    const int decoded_length = EVP_DecodeBlock(
        decoded.data(), reinterpret_cast<const unsigned char*>(ours.data()), static_cast<int>(ours.size()));
    // EVP_DecodeBlock counts the bytes that "=" stands for; the prefix is what matters.
    const bool same = ours == std::string(reinterpret_cast<const char*>(theirs.data()), length) &&
                      kvapi::Base64Decode(ours) == bytes && decoded_length >= static_cast<int>(size) &&
                      std::string(reinterpret_cast<const char*>(decoded.data()), size) == bytes;
    if (!same) {
      std::fprintf(stderr, "verify: base64 of %zu bytes disagrees with OpenSSL\n", size);
      return false;
    }
  }
  return true;
}

void RegisterBase64Benchmarks(const Options&) {
  Register("base64_encode/ours", OursEncode);
  Register("base64_encode/openssl", OpenSslEncode);
  Register("base64_decode/ours", OursDecode);
  Register("base64_decode/openssl", OpenSslDecode);
}

}  // namespace kelvo_bench
