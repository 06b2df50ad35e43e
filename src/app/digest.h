// SHA-256 of data given piece by piece, for the fixity records archives keep
// of the images they copy. The hashing itself is OpenSSL's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <string>

namespace tamsel {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  // The digest of one piece of data in `digest`; false when it could not be
  // worked out.
  static bool Of(const uint8_t* data, size_t size, Sha256Digest& digest);

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(const uint8_t* data, size_t size);
  // The digest of everything added, in lower-case hexadecimal; empty if the
  // hash could not be worked out.
  std::string HexDigest();

 private:
  struct Context;
  Context* context_;
};

}  // namespace tamsel
