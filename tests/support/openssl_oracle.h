#pragma once

// The payload cipher written again with OpenSSL (AES-256-CBC without
// padding, the documented IV, the key repeated to 32 bytes, the plaintext
// zero-filled to whole 64-byte blocks, base64), as an independent oracle for
// the library's cipher and envelopes. Native test builds only.

#include <string>

namespace kvapi_test {

std::string OpenSslEncrypt(const std::string& key, const std::string& plaintext);
// The decrypted blocks with the trailing zeros the filling added removed;
// false when `encoded` is no base64 of whole blocks.
bool OpenSslDecrypt(const std::string& key, const std::string& encoded, std::string* plaintext);

}  // namespace kvapi_test
