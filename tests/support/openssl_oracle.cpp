/*
 * Re-implements the payload cipher with OpenSSL so that tests can compare the library's output
 * against an independent one. OpenSslEncrypt zero-fills the plaintext to whole 64-byte blocks. It
 * then runs AES-256-CBC without padding through RunCipher, using the key from AesKey and the IV
 * from test_hex.h, and base64-encodes the result. OpenSslDecrypt reverses these steps: it
 * base64-decodes, drops the bytes that stood for '=' padding, decrypts, and strips trailing zero
 * bytes.
 */
#include "support/openssl_oracle.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "support/test_hex.h"

namespace kvapi_test {
namespace {

// Fill unit for the plaintext; it is a multiple of the 16-byte AES block, so the unpadded cipher
// only ever sees whole blocks.
constexpr std::size_t kFillBlock = 64;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Repeats the key's bytes cyclically up to 32 bytes: a 5-byte key gives bytes 0..4 six times, then
// bytes 0..1. Callers reject an empty key first, since key.size() is the divisor here.
std::vector<unsigned char> AesKey(const std::string& key) {
  std::vector<unsigned char> aes_key(32);
  for (std::size_t i = 0; i < aes_key.size(); ++i) aes_key[i] = static_cast<unsigned char>(key[i % key.size()]);
  return aes_key;
}

// AES-256-CBC without padding over whole blocks; false when OpenSSL refuses.
bool RunCipher(bool encrypt, const std::string& key, const std::vector<unsigned char>& in,
               std::vector<unsigned char>* out) {
  const auto aes_key = AesKey(key);
  const auto iv = FromHex(kPayloadIvHex);
  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The buffer gets 32 spare bytes beyond the input; with padding off the cipher writes exactly
  // the input's size, and the resize below trims the rest.
  out->assign(in.size() + 32, 0);
  int written = 0;
  int final_written = 0;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, aes_key.data(), iv.data(), encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out->data(), &written, in.data(), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out->data() + written, &final_written) != 1) {
    return false;
  }
  out->resize(static_cast<std::size_t>(written + final_written));
  // Any byte count other than the input's size is reported as failure.
  return out->size() == in.size();
}

}  // namespace

std::string OpenSslEncrypt(const std::string& key, const std::string& plaintext) {
  if (plaintext.empty() || key.empty()) return std::string();
  // Rounds up to a multiple of 64, so 70 bytes become 128 and 64 stay 64; the zero-initialised
  // tail is the fill.
  std::vector<unsigned char> filled((plaintext.size() + kFillBlock - 1) / kFillBlock * kFillBlock, 0);
  std::copy(plaintext.begin(), plaintext.end(), filled.begin());
  std::vector<unsigned char> cipher;
  if (!RunCipher(true, key, filled, &cipher)) return std::string();
  // Base64 takes 4 characters per 3 bytes, rounded up, plus one for the terminator EVP_EncodeBlock
  // writes; 64 bytes need 4*22+1 = 89.
  std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), cipher.data(),
                                     static_cast<int>(cipher.size()));
  // Drops the terminator slot, because length counts only the base64 characters.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool OpenSslDecrypt(const std::string& key, const std::string& encoded, std::string* plaintext) {
  if (key.empty() || encoded.empty() || encoded.size() % 4 != 0) return false;
  // Every 4 characters decode to at most 3 bytes, so this buffer holds the whole output.
  std::vector<unsigned char> cipher(encoded.size() / 4 * 3);
  const int length = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<int>(encoded.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts the padding characters as zero bytes.
  std::size_t size = static_cast<std::size_t>(length);
  // Each trailing '=' stands for one byte that is not data: 88 characters ending in "==" decode to
  // 66 bytes and are trimmed to 64.
  for (auto it = encoded.rbegin(); it != encoded.rend() && *it == '='; ++it) --size;
  cipher.resize(size);
  // CBC without padding needs whole 16-byte blocks.
  if (cipher.empty() || cipher.size() % 16 != 0) return false;
  std::vector<unsigned char> plain;
  if (!RunCipher(false, key, cipher, &plain)) return false;
  std::string text(plain.begin(), plain.end());
  // Every trailing zero counts as fill, so zero bytes that ended the plaintext itself are removed
  // too, and an all-zero result becomes empty.
  const std::size_t last = text.find_last_not_of('\0');
  text.resize(last == std::string::npos ? 0 : last + 1);
  *plaintext = std::move(text);
  return true;
}

}  // namespace kvapi_test
