#pragma once

// The few OpenSSL pieces the references share.

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace kelvo_bench {

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

struct CipherDeleter {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
// AES-256-CBC fetched once from the default provider.
using FetchedCipher = std::unique_ptr<EVP_CIPHER, CipherDeleter>;
FetchedCipher FetchAes256Cbc();

// Whether OPENSSL_ia32cap, as found in the environment, clears the AES bit
// (bit 57 of the first capability word, "~0x200000200000000" for example).
// OpenSSL reads it once when libcrypto starts, so only a process started
// with it set runs OpenSSL without AES instructions.
bool OpenSslAesMaskedByEnvironment();

// The "model name" line of /proc/cpuinfo, or "unknown".
std::string CpuModel();

}  // namespace kelvo_bench
