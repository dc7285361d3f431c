#pragma once

#include <string>

// What a log line shows in place of a secret (session key, key code, SDK
// code, ticket): its length only, e.g. "<redacted:32 bytes>".
std::string RedactSecret(const std::string& secret);
