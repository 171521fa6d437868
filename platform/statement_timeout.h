// How long one statement may run before its engine interrupts it, and how many rows it may
// return: one value each for the whole process (the settings query_seconds and max_rows of an
// installation), read by every engine when it runs a statement. An interrupted statement, and
// one that returns more rows, fails like any engine error, with the messages below.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace orvo {

inline constexpr std::chrono::seconds kDefaultStatementTimeout{30};

// Sets the limit for statements started from now on; zero or less means no limit. Safe from
// any thread.
void setStatementTimeout(std::chrono::milliseconds limit);
std::chrono::milliseconds statementTimeout();

// "The statement ran longer than 30 seconds and was interrupted." for the current limit.
std::string statementTimeoutText();

inline constexpr size_t kDefaultStatementRows = 100000;

// Sets the most rows a statement started from now on may return; 0 means no limit. Safe from
// any thread.
void setStatementRowLimit(size_t rows);
size_t statementRowLimit();

// "The statement returned more than 100000 rows; at most 100000 are read." for `rows`.
std::string statementRowsText(size_t rows);

}  // namespace orvo
