/*
 * Hex helpers for test vectors. FromHex turns pairs of hex digits into bytes, and every ToHex
 * overload routes to the pointer form, which writes two lowercase digits per byte.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvapi_test {

inline std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // Reads two digits at a time, so a trailing odd digit is ignored: "abc" gives the single byte
  // 0xab.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes) { return ToHex(bytes.data(), bytes.size()); }

inline std::string ToHex(const std::string& bytes) {
  return ToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The fixed IV of the payload cipher, as documented for the peer.
constexpr const char* kPayloadIvHex = "cfdc2daaecfb08f797d394ce1f43e060";

}  // namespace kvapi_test
