// The process-wide statement limits: time and rows.
#include "platform/statement_timeout.h"

#include <atomic>
#include <cstdio>

namespace orvo {

namespace {

// Kept as a plain count of milliseconds, so the default of 30 seconds starts as 30000.
std::atomic<long long> limitMillis{
    std::chrono::duration_cast<std::chrono::milliseconds>(kDefaultStatementTimeout).count()};

std::atomic<size_t> rowLimit{kDefaultStatementRows};

}  // namespace

void setStatementTimeout(std::chrono::milliseconds limit) { limitMillis = limit.count(); }

std::chrono::milliseconds statementTimeout() { return std::chrono::milliseconds(limitMillis); }

std::string statementTimeoutText() {
  char text[96];
  // The limit is read at this call, so a change made since the statement started shows in the
  // text. %g drops trailing zeros and keeps six significant digits: 30000 gives "30", 1500 gives
  // "1.5".
  std::snprintf(text, sizeof text, "The statement ran longer than %g seconds and was interrupted.",
                static_cast<double>(limitMillis) / 1000.0);
  return text;
}

void setStatementRowLimit(size_t rows) { rowLimit = rows; }

size_t statementRowLimit() { return rowLimit; }

// Takes the count from the caller instead of reading rowLimit, so a limit changed meanwhile does
// not alter the message.
std::string statementRowsText(size_t rows) {
  return "The statement returned more than " + std::to_string(rows) + " rows; at most " +
         std::to_string(rows) + " are read.";
}

}  // namespace orvo
