/*
 * Replaces a secret with its byte count, e.g. five bytes become "<redacted:5 bytes>".
 */
#include "kelvo_sdk/host/redact.h"

std::string RedactSecret(const std::string& secret) {
  return "<redacted:" + std::to_string(secret.size()) + " bytes>";
}
