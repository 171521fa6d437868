// The mark a SQLite file carries when it was converted from a Jet (.mdb) file: its
// application id (`PRAGMA application_id`, four bytes at offset 68 of the file's header). The
// SQLite engine runs the statements on such a file in the Jet dialect; every other file runs
// its statements as they stand.
#pragma once

#include <cstdint>

namespace orvo {

// "ORJT" in ASCII, read as a big-endian 32-bit number, as SQLite stores the id.
inline constexpr int32_t kConvertedFromJetApplicationId = 0x4F524A54;

}  // namespace orvo
