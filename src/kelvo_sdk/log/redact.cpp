/*
 * Shows only the secret's byte count, never any of its content.
 */
#include "kelvo_sdk/log/redact.h"

std::string RedactSecret(const std::string& secret) {
  return "<redacted:" + std::to_string(secret.size()) + " bytes>";
}
