// fontconfig's answer for the chart face, remembered across processes. Reading fontconfig's
// configuration (some forty XML files) took a quarter of a process that draws one PNG; a
// process that finds a valid answer here builds the face from it and never initialises
// fontconfig.
//
// The file holds the pattern the match started from (the chart's families in their order and
// fontconfig's defaults: language, program name; before the configuration is applied),
// fontconfig's version and the environment that picks its configuration, the state (times,
// device, inode, size) of every configuration file and folder, font folder and the face's
// file as they were when fontconfig answered (absent ones too, so that a folder or file added
// later counts), the answer itself (every property of the matched pattern but its character
// set, which only matching reads and which took longer to read back than the rest) and a
// checksum of it all. An answer is used only when all of that is as it was: then fontconfig
// would answer the same. Anything else (no file, another version, a changed or garbled file)
// is no answer, and the caller asks fontconfig.
//
// Thread safety: the functions may be called from several threads and processes at once; a
// file is replaced by a rename, so a reader sees a whole old one or a whole new one.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace orvo {

// Where the chart face is remembered: $XDG_CACHE_HOME/orvo-graph/chart-face, else
// $HOME/.cache/orvo-graph/chart-face (relative settings are ignored, as the XDG rules say);
// "" when neither gives a place (nothing is remembered).
std::string chartFaceCacheFile();

// The match remembered in `file` for `wanted` (the pattern before fontconfig's configuration
// is applied), when it is valid for the present configuration; else nullptr. The caller owns
// the pattern (FcPatternDestroy). Does not initialise fontconfig; never raises.
FcPattern* rememberedFace(const std::string& file, const FcPattern* wanted) noexcept;

// Remembers `match`, fontconfig's answer for `wanted`, in `file`: written to a temporary file
// beside it (mode 0644 before the umask), then renamed over it; its folder and the cache
// folder above it are made (0700) when missing, nothing further up. Needs fontconfig
// initialised (it lists the configuration's files). A file that cannot be written is left as
// it is, without an error: remembering is only a shortcut.
void rememberFace(const std::string& file, const FcPattern* wanted,
                  const FcPattern* match) noexcept;

}  // namespace orvo
