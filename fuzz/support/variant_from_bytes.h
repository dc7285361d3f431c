#pragma once

// Builds the host's key/value maps from fuzz input: members under the keys
// the code reads (or under any bytes), values of every type, nested a few
// levels. Strings under a secret key at the top level carry kSecretMarker,
// and the marker appears nowhere else, so a log line that contains it has
// leaked a secret.

#include <string>
#include <vector>

#include "base/variant/variant.h"
#include "support/fuzz_check.h"

namespace fuzz {

inline constexpr char kSecretMarker[] = "S3CR3T";

struct VariantShape {
  std::vector<std::string> keys;         // keys worth hitting
  std::vector<std::string> secret_keys;  // their values are secrets
};

// Mostly a map; sometimes another type, as a host could send anything.
base::variant::Variant VariantFromBytes(ByteReader& input, const VariantShape& shape);

// A string from the input with every marker broken up.
std::string CleanString(ByteReader& input, std::size_t max_size);

// Fails the run when any captured host log line contains the marker or one
// of `secrets` (each at least 6 bytes long, to stay clear of chance hits).
void CheckLogsHoldNoSecret(const std::vector<std::string>& secrets);

}  // namespace fuzz
