// How long one statement may run before its engine interrupts it: one value for the whole
// process (the setting query_seconds of an installation), read by every engine when it runs a
// statement. An interrupted statement fails like any engine error, with the message below.
#pragma once

#include <chrono>
#include <string>

namespace orvo {

inline constexpr std::chrono::seconds kDefaultStatementTimeout{30};

// Sets the limit for statements started from now on; zero or less means no limit. Safe from
// any thread.
void setStatementTimeout(std::chrono::milliseconds limit);
std::chrono::milliseconds statementTimeout();

// "The statement ran longer than 30 seconds and was interrupted." for the current limit.
std::string statementTimeoutText();

}  // namespace orvo
