// Password hashing and checking over libsodium's crypto_pwhash (Argon2id).
#include "component/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace orvo {

namespace {

void startSodium() {
  // sodium_init gives 0 on the first start and 1 when already started, so both count as success.
  // The result is kept: after a failure each later call throws without trying again.
  static const bool started = sodium_init() >= 0;
  if (!started) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

bool isPasswordHash(std::string_view configured) {
  return configured.starts_with(kPasswordHashPrefix);
}

std::string hashPassword(std::string_view password) {
  startSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing the password");
  }
  // libsodium ends the hash with a NUL inside the buffer, so the conversion to a string stops
  // there and drops the unused bytes.
  return hash;
}

bool passwordMatches(std::string_view configured, std::string_view typed) {
  // Tested first, since two empty texts would otherwise compare equal below.
  if (configured.empty() || typed.empty()) return false;
  if (!isPasswordHash(configured)) return configured == typed;
  startSodium();
  // The hash string must be NUL-terminated for libsodium.
  const std::string hash(configured);
  return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace orvo
