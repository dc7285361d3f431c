/*
 * Turns an app id and login id into a key code, and a key code into a session key, by hashing with
 * seeded 64-bit FNV-1a and writing each hash as fixed-width hex. A key code is "kc" plus 16 hex
 * digits. Its session key joins two hashes of that code under different seeds, so
 * SessionKeyFor(app, login) always equals SessionKeyFor(KeyCodeFor(app, login)).
 */
#include "messenger_sim/auth_service.h"

#include <cstdint>

namespace messenger_sim {
namespace {

// FNV-1a, 64 bits; the seed separates the derivations from one another.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ seed;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Fills all 16 nibbles from the right and keeps leading zeros, so 0x1f becomes 000000000000001f.
std::string Hex(std::uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xf];
    value >>= 4;
  }
  return text;
}

constexpr std::uint64_t kKeyCodeSeed = 0x4b43;           // "KC"
constexpr std::uint64_t kSessionKeySeedHigh = 0x534b31;  // "SK1"
constexpr std::uint64_t kSessionKeySeedLow = 0x534b32;   // "SK2"

}  // namespace

std::string AuthService::KeyCodeFor(const std::string& app_id, const std::string& login_id) {
  // The separator keeps ("ab", "c") and ("a", "bc") apart.
  return "kc" + Hex(Fnv1a(app_id + '\n' + login_id, kKeyCodeSeed));
}

std::string AuthService::SessionKeyFor(const std::string& key_code) {
  // Each half is 16 lowercase hex digits, so every session key is 32 digits long, whatever the
  // length of key_code.
  return Hex(Fnv1a(key_code, kSessionKeySeedHigh)) + Hex(Fnv1a(key_code, kSessionKeySeedLow));
}

std::string AuthService::SessionKeyFor(const std::string& app_id, const std::string& login_id) {
  return SessionKeyFor(KeyCodeFor(app_id, login_id));
}

}  // namespace messenger_sim
