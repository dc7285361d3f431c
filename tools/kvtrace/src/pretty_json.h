#pragma once

// Indented JSON for people, with secrets masked: the values of the members
// that carry a session key, a key code, an SDK code or a ticket.

#include <string>

namespace kvtrace {

// "<redacted:N bytes>", the form the library's own log lines use.
std::string MaskSecret(const std::string& secret);

// Whether a member of this name carries a secret (its string value, or each
// string of its array).
bool IsSecretKey(const std::string& key);

// `text` (a JSON text) pretty-printed with two-space indentation, every line
// prefixed by `indent`, ending in a newline. Text that is not JSON is
// returned as it is, after the indent. Secrets are masked unless
// `show_secrets`.
std::string PrettyJson(const std::string& text, const std::string& indent, bool show_secrets);

}  // namespace kvtrace
