// The GBK (code page 936) character set as tables, generated at build time from the system's
// iconv (tools/gbk_table_generator.cc) so that a conversion needs no converter module at run
// time. The tables are constant: any thread may read them at any time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo::gbk {

// Two-byte characters: a lead byte 0x81..0xFE and a trail byte 0x40..0xFE.
inline constexpr unsigned kLeadFirst = 0x81;
inline constexpr unsigned kLeadLast = 0xFE;
inline constexpr unsigned kTrailFirst = 0x40;
inline constexpr unsigned kTrailLast = 0xFE;
inline constexpr size_t kTrailCount = kTrailLast - kTrailFirst + 1;

// The code point of lead, trail at [(lead - kLeadFirst) * kTrailCount + trail - kTrailFirst];
// 0 when the pair is no character.
extern const uint16_t kPairToUnicode[(kLeadLast - kLeadFirst + 1) * kTrailCount];
// The code point of a byte 0x80..0xFF that is a character by itself, at [byte - 0x80]; 0 for
// the others (a lead byte, or no character).
extern const uint16_t kByteToUnicode[0x80];

// The GBK form of a code point cp of the Basic Multilingual Plane (no other plane is in GBK):
// kUnicodeBlocks[kUnicodeBlockOf[cp >> 8]][cp & 0xFF] is 0 when GBK lacks it, the byte itself
// when below 0x100, else lead << 8 | trail. Block 0 is all zeros.
extern const uint16_t kUnicodeBlockOf[0x100];
extern const uint16_t kUnicodeBlocks[][0x100];

}  // namespace orvo::gbk
