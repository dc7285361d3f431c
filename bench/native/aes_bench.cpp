// AES-256-CBC over whole blocks, ours against OpenSSL's EVP, same key and
// IV, no padding. Both sides expand the key for every message, as the
// payload cipher does (one cipher object per message).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/typical_message.h"
#include "bench_registry.h"
#include "kelvo_sdk/cipher/aes256.h"
#include "openssl_support.h"

namespace kelvo_bench {
namespace {

namespace aes = kvapi::aes;

// Each benchmark is registered once per size, and the size is the byte count. All three sizes are
// whole 16-byte blocks, so CBC needs no padding.
const std::int64_t kSizes[] = {64, 1024, 64 * 1024};

// Holds the key and IV that the payload cipher itself uses, so our cipher and OpenSSL's work on
// identical material.
struct KeyAndIv {
  std::uint8_t key[32];
  std::uint8_t iv[16];
  KeyAndIv() {
    const std::string stretched = StretchKey(kSessionKey);
    std::memcpy(key, stretched.data(), sizeof key);
    RecoverPayloadIv(iv);
  }
};

// The function-local static is built on first use, so the IV recovery and key stretch run once per
// process. They stay outside every timed loop because each benchmark calls Material before its
// loop.
const KeyAndIv& Material() {
  static const KeyAndIv material;
  return material;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  // Gives deterministic data that varies from byte to byte. The value is truncated to 8 bits: i =
  // 2 gives 269, which stores 13.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return data;
}

// Sets the dispatch switch for ours; false (and the benchmark skipped)
// when the wanted path is not what the key object would use.
bool SelectPath(benchmark::State& state, bool hardware) {
  if (hardware && !aes::HardwareAvailable()) {
    state.SkipWithError("this CPU has no AES instructions");
    return false;
  }
  // The switch is process-wide. The probe, built after setting it, shows whether a key object
  // built now takes the wanted path.
  aes::SetHardwareEnabled(hardware);
  const aes::Aes256 probe(Material().key);
  if (probe.uses_hardware() != hardware) {
    state.SkipWithError("dispatch switch not honoured");
    return false;
  }
  return true;
}

void OursEncrypt(benchmark::State& state, bool hardware) {
  if (!SelectPath(state, hardware)) return;
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> data = Pattern(size);
  const KeyAndIv& m = Material();
  for (auto _ : state) {
    // Data is encrypted in place each iteration, so every pass works on the previous pass's
    // output. That does not change the amount of work.
    const aes::Aes256 cipher(m.key);
    cipher.EncryptCbc(m.iv, data.data(), size);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  // Bytes per iteration equal the size argument. For example, 1024 bytes times the iteration count
  // gives the throughput.
  state.SetBytesProcessed(state.iterations() * state.range(0));
  // Puts the switch back to hardware so later benchmarks and verification start from the default.
  aes::SetHardwareEnabled(true);
}

void OursDecrypt(benchmark::State& state, bool hardware) {
  if (!SelectPath(state, hardware)) return;
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> data = Pattern(size);
  const KeyAndIv& m = Material();
  for (auto _ : state) {
    aes::Aes256 cipher(m.key);
    cipher.DecryptCbc(m.iv, data.data(), size);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  aes::SetHardwareEnabled(true);
}

// One message through a reused context: key and IV set anew, padding off.
bool OpenSslCrypt(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, bool encrypt, std::uint8_t* data, int size) {
  const KeyAndIv& m = Material();
  int written = 0;
  // Setting the key and IV again on the reused context restarts the CBC chain. Each message
  // therefore starts from the same IV, as ours does.
  if (EVP_CipherInit_ex2(ctx, cipher, m.key, m.iv, encrypt ? 1 : 0, nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  // With padding off, Update must write every byte itself, so no Final call is made and written
  // must equal size.
  return EVP_CipherUpdate(ctx, data, &written, data, size) == 1 && written == size;
}

void OpenSsl(benchmark::State& state, bool encrypt) {
  const FetchedCipher cipher = FetchAes256Cbc();
  const CipherCtx ctx(EVP_CIPHER_CTX_new());
  // A failed fetch or a failed context allocation skips the benchmark instead of timing nothing.
  if (!cipher || !ctx) {
    state.SkipWithError("OpenSSL has no AES-256-CBC");
    return;
  }
  const int size = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> data = Pattern(static_cast<std::size_t>(size));
  for (auto _ : state) {
    if (!OpenSslCrypt(ctx.get(), cipher.get(), encrypt, data.data(), size)) {
      state.SkipWithError("EVP_CipherUpdate failed");
      break;
    }
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The bool is passed through to fn on each run. Each Arg adds one instance named "<name>/<size>",
// for example "aes256cbc_encrypt/ours/1024".
void Register(const char* name, void (*fn)(benchmark::State&, bool), bool flag) {
  auto* b = benchmark::RegisterBenchmark(name, fn, flag);
  for (std::int64_t size : kSizes) b->Arg(size);
}

}  // namespace

bool VerifyAes() {
  const FetchedCipher cipher = FetchAes256Cbc();
  const CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) {
    std::fprintf(stderr, "verify: OpenSSL has no AES-256-CBC\n");
    return false;
  }
  const std::vector<std::uint8_t> plain = Pattern(1024);
  // Checks each path this CPU has, skipping hardware when absent. Our ciphertext must equal
  // OpenSSL's, and our own decryption must restore the plaintext.
  for (bool hardware : {true, false}) {
    if (hardware && !aes::HardwareAvailable()) continue;
    aes::SetHardwareEnabled(hardware);
    std::vector<std::uint8_t> ours = plain, theirs = plain;
    aes::Aes256 cipher_ours(Material().key);
    cipher_ours.EncryptCbc(Material().iv, ours.data(), ours.size());
    OpenSslCrypt(ctx.get(), cipher.get(), true, theirs.data(), static_cast<int>(theirs.size()));
    bool same = ours == theirs;
    cipher_ours.DecryptCbc(Material().iv, ours.data(), ours.size());
    same = same && ours == plain;
    // The switch is restored before any early return, so a failed check leaves the default in
    // place.
    aes::SetHardwareEnabled(true);
    if (!same) {
      std::fprintf(stderr, "verify: AES-256-CBC (%s path) disagrees with OpenSSL\n",
                   hardware ? "hardware" : "portable");
      return false;
    }
  }
  return true;
}

void RegisterAesBenchmarks(const Options& options) {
  // The reference's name says which OpenSSL ran: it is the reference of
  // our hardware path, or, masked, of our portable one.
  const bool masked = options.openssl_aes_masked;
  Register("aes256cbc_encrypt/ours", OursEncrypt, true);
  Register("aes256cbc_encrypt/ours_portable", OursEncrypt, false);
  // For OpenSsl the bool means encrypt, not hardware. Only the name records whether OpenSSL's AES
  // instructions were masked.
  Register(masked ? "aes256cbc_encrypt/openssl_noaesni" : "aes256cbc_encrypt/openssl", OpenSsl, true);
  Register("aes256cbc_decrypt/ours", OursDecrypt, true);
  Register("aes256cbc_decrypt/ours_portable", OursDecrypt, false);
  Register(masked ? "aes256cbc_decrypt/openssl_noaesni" : "aes256cbc_decrypt/openssl", OpenSsl, false);
}

}  // namespace kelvo_bench
