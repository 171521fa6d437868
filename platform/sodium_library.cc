// The libsodium calls of the password hashes, forwarded to libsodium.so.23, which is opened
// when the first password is hashed or checked (platform/lazy_library.h): rendering a chart
// or serving pages to visitors never loads it. Each function here has the name and the type
// that sodium.h declares, so the hashing code is written as against the linked library.
//
// A call that the hashing code starts to use needs its name in the list below and a
// forwarder below (the link fails with an undefined reference until it has them).
//
// Thread safety: every forwarder may run on several threads at once, as libsodium's may.
#include <sodium.h>

#include <array>

#include "platform/error.h"
#include "platform/lazy_library.h"

namespace orvo {
namespace {

// clang-format off
#define ORVO_SODIUM_FUNCTIONS(X) \
  X(sodium_init) X(crypto_pwhash_str) X(crypto_pwhash_str_verify)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_SODIUM_FUNCTIONS)

constinit LazyLibrary sodium("libsodium.so.23", kLazyFunctionNames, lazyFunctionSlots,
                             errc::kEngine,
                             "密码的散列要用 libsodium.so.23（Debian 软件包 libsodium23），"
                             "它无法载入");

}  // namespace
}  // namespace orvo

// The library function `name`, with the type of its declaration.
#define ORVO_SODIUM(name) \
  (reinterpret_cast<decltype(&::name)>(orvo::sodium.function(orvo::k_##name)))

extern "C" {

int sodium_init(void) { return ORVO_SODIUM(sodium_init)(); }

int crypto_pwhash_str(char out[crypto_pwhash_STRBYTES], const char* const passwd,
                      unsigned long long passwdlen, unsigned long long opslimit, size_t memlimit) {
  return ORVO_SODIUM(crypto_pwhash_str)(out, passwd, passwdlen, opslimit, memlimit);
}

int crypto_pwhash_str_verify(const char str[crypto_pwhash_STRBYTES], const char* const passwd,
                             unsigned long long passwdlen) {
  return ORVO_SODIUM(crypto_pwhash_str_verify)(str, passwd, passwdlen);
}

}  // extern "C"
