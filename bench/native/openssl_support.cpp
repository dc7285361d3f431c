#include "openssl_support.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace kelvo_bench {

FetchedCipher FetchAes256Cbc() { return FetchedCipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr)); }

bool OpenSslAesMaskedByEnvironment() {
  const char* value = std::getenv("OPENSSL_ia32cap");
  if (value == nullptr || *value == '\0') return false;
  constexpr std::uint64_t kAesBit = std::uint64_t{1} << 57;
  // "~MASK" clears the bits of MASK; a bare value replaces the word.
  // Either may be followed by ":" and the second word, which is not ours.
  const bool complement = value[0] == '~';
  const std::uint64_t word = std::strtoull(value + (complement ? 1 : 0), nullptr, 0);
  return complement ? (word & kAesBit) != 0 : (word & kAesBit) == 0;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find(':');
    return colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return "unknown";
}

}  // namespace kelvo_bench
