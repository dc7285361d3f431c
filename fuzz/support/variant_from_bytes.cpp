/*
 * Turns fuzz bytes into host Variants. VariantFromBytes picks a top-level map or a lone value, and
 * AnyMap and AnyValue recurse through the same ByteReader. Every generated string passes through
 * CleanString, so kSecretMarker appears only where AnyMap prefixes it to a string under a secret
 * key at depth 0. CheckLogsHoldNoSecret then scans the captured host log for the marker or any
 * recorded secret, and clears the log.
 */
#include "support/variant_from_bytes.h"

#include <algorithm>
#include <cstring>

#include "quorvin_standin/host_control.h"

namespace fuzz {
namespace {

using base::variant::Variant;
using base::variant::VariantType;

constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxMembers = 8;

std::string Unmarked(std::string text) {
  // Lowercases the first byte of each hit. The next search starts at that same spot, which no
  // longer matches, so the loop always moves forward.
  for (std::size_t at = text.find(kSecretMarker); at != std::string::npos; at = text.find(kSecretMarker, at)) {
    text[at] = 's';
  }
  return text;
}

Variant AnyValue(ByteReader& input, const VariantShape& shape, int depth);

Variant AnyMap(ByteReader& input, const VariantShape& shape, int depth) {
  Variant map(VariantType::kMap);
  // Gives 0 to kMaxMembers members. The loop also ends once the input is exhausted, so an empty
  // reader never yields a run of null members.
  const std::size_t members = input.Byte() % (kMaxMembers + 1);
  for (std::size_t i = 0; i < members && !input.empty(); ++i) {
    const std::uint8_t pick = input.Byte();
    // Three picks in four take a known key, the fourth a random clean key. For example, pick 6
    // with 7 keys gives 6 % 4 = 2, so it takes keys[6].
    std::string key = !shape.keys.empty() && pick % 4 != 0 ? shape.keys[pick % shape.keys.size()]
                                                           : CleanString(input, 12);
    // Only top-level members are secret; the same key nested deeper stays unmarked.
    const bool secret = depth == 0 && std::find(shape.secret_keys.begin(), shape.secret_keys.end(), key) !=
                                          shape.secret_keys.end();
    Variant value = AnyValue(input, shape, depth + 1);
    // The prefix is added after the value is built, so strings nested inside it never carry the
    // marker.
    if (secret && value.IsString()) value = Variant(kSecretMarker + value.AsString());
    // A repeated key replaces the earlier member.
    map[key.c_str()] = std::move(value);
  }
  return map;
}

Variant AnyValue(ByteReader& input, const VariantShape& shape, int depth) {
  // Nine outcomes: strings get two of them, and maps only the default case.
  switch (input.Byte() % 9) {
    case 0: return Variant();
    case 1: return Variant::Bool(input.Bool());
    case 2: return Variant(static_cast<int>(input.Uint32()));
    case 3: return Variant::Int64(input.Int64());
    case 4: {
      const std::int64_t bits = input.Int64();
      double value;
      // The bit pattern is copied as is, so any double can come out.
      std::memcpy(&value, &bits, sizeof value);  // NaN and infinities included
      return Variant::Double(value);
    }
    case 5:
    case 6: return Variant(CleanString(input, 24));
    case 7: {
      // At the depth limit, lists and maps fall back to scalars, which bounds recursion.
      if (depth >= kMaxDepth) return Variant(CleanString(input, 8));
      Variant list(VariantType::kList);
      const std::size_t items = input.Byte() % 5;
      for (std::size_t i = 0; i < items; ++i) list.Append(AnyValue(input, shape, depth + 1));
      return list;
    }
    default:
      if (depth >= kMaxDepth) return Variant(static_cast<int>(input.Byte()));
      return AnyMap(input, shape, depth);
  }
}

}  // namespace

std::string CleanString(ByteReader& input, std::size_t max_size) { return Unmarked(input.String(max_size)); }

Variant VariantFromBytes(ByteReader& input, const VariantShape& shape) {
  // One time in eight the top level is any value. It starts at depth 1, so secret marking never
  // applies to it.
  if (input.Byte() % 8 == 0) return AnyValue(input, shape, 1);
  return AnyMap(input, shape, 0);
}

void CheckLogsHoldNoSecret(const std::vector<std::string>& secrets) {
  for (const auto& line : host_control::LogLines()) {
    FUZZ_CHECK(line.message.find(kSecretMarker) == std::string::npos, line.message.c_str());
    for (const auto& secret : secrets) {
      if (secret.size() >= 6) FUZZ_CHECK(line.message.find(secret) == std::string::npos, line.message.c_str());
    }
  }
  // Clearing the log means the next check sees only lines logged since this one.
  host_control::ClearLogLines();
}

}  // namespace fuzz
