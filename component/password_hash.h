// The administrator password as system.ini keeps it: an Argon2id hash in libsodium's string
// form ("$argon2id$..."), or, in settings files written by hand or by older installations, the
// plain text. Both are checked by passwordMatches, so either form logs in.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

inline constexpr std::string_view kPasswordHashPrefix = "$argon2id$";

// True when a configured value is a password hash rather than a plain password.
bool isPasswordHash(std::string_view configured);

// The Argon2id hash of `password` in libsodium's string form, with the interactive cost
// limits and a random salt. Throws std::runtime_error when libsodium cannot start or runs out
// of memory. Safe to call from several threads at once.
std::string hashPassword(std::string_view password);

// True when `typed` is the configured password: verified against the hash when `configured`
// is one, else compared exactly, character for character. An empty configured value or an
// empty typed text never matches. Safe to call from several threads at once.
bool passwordMatches(std::string_view configured, std::string_view typed);

}  // namespace orvo
