// Bar charts over a throwaway PostgreSQL server (tests/support/test_servers.h), stored in the
// shared installation beside the SQLite ones of tu_fixture.h: the same rows, labels and
// values, once with pooled connections and once with "Pooling=No".
#pragma once

#include <cstdint>
#include <string>

#include "bench/tu_fixture.h"

namespace orvo::bench {

// The bar chart of `rows` rows from PostgreSQL, pooled or not. The server starts on first
// use and stops when the program ends; throws std::runtime_error with the reason when it
// cannot be run here.
const StoredChart& postgresBarChart(int32_t rows, bool pooled);

}  // namespace orvo::bench
