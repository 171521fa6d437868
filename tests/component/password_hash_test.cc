// Password hashes as system.ini keeps them, and the check of a typed password against the
// hash or against a plain configured value.
#include "component/password_hash.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(PasswordHash, AHashMatchesOnlyItsOwnPassword) {
  const std::string hash = hashPassword("管理Pw-1");
  EXPECT_TRUE(hash.starts_with(kPasswordHashPrefix)) << hash;
  EXPECT_TRUE(isPasswordHash(hash));
  EXPECT_TRUE(passwordMatches(hash, "管理Pw-1"));
  for (const char* other : {"管理pw-1", "管理Pw-", "管理Pw-1 ", "", "$argon2id$"}) {
    EXPECT_FALSE(passwordMatches(hash, other)) << other;
  }
  EXPECT_NE(hashPassword("管理Pw-1"), hash) << "every hash has its own salt";
}

TEST(PasswordHash, APlainValueIsComparedExactly) {
  struct Case {
    const char* configured;
    const char* typed;
    bool matches;
  } cases[] = {
      {"Secret-Pw1", "Secret-Pw1", true},
      {"Secret-Pw1", "secret-pw1", false},
      {"Secret-Pw1", "Secret-Pw", false},
      {"", "", false},
      {"x", "", false},
      {"$argon2id$broken", "$argon2id$broken", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passwordMatches(c.configured, c.typed), c.matches)
        << c.configured << " / " << c.typed;
  }
}

}  // namespace
}  // namespace orvo
