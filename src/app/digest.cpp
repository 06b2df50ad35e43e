/*
 * Computes SHA-256 through OpenSSL's EVP interface: Of hashes one buffer in a single call, while
 * an instance keeps a context that Add feeds and HexDigest finishes once. Any failure clears ok,
 * after which Add does nothing and HexDigest returns empty.
 */
#include "app/digest.h"

#include <openssl/evp.h>

namespace tamsel {

struct Sha256::Context {
  EVP_MD_CTX* md = nullptr;
  bool ok = false;
};

Sha256::Sha256() : context_(new Context) {
  context_->md = EVP_MD_CTX_new();
  context_->ok = context_->md != nullptr && EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_->md);
  delete context_;
}

bool Sha256::Of(const uint8_t* data, size_t size, Sha256Digest& digest) {
  unsigned int length = 0;
  return EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) == 1 &&
         length == digest.size();
}

void Sha256::Add(const uint8_t* data, size_t size) {
  if (context_->ok && size > 0) context_->ok = EVP_DigestUpdate(context_->md, data, size) == 1;
}

std::string Sha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context_->ok || EVP_DigestFinal_ex(context_->md, digest, &length) != 1) return {};
  // The context is finalised now, so a second HexDigest returns empty and later Add calls are
  // ignored.
  context_->ok = false;
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, so byte 0x3c becomes "3c".
    text += Hex[digest[i] >> 4];
    text += Hex[digest[i] & 0x0F];
  }
  return text;
}

}  // namespace tamsel
