// How much one load of skin files may bring in through includes, whatever the files say. A skin
// comes from outside (the file the user picks in the skin chooser, an archive that can be
// replaced), and a file may include another many times over, level after level: these bounds keep
// the work and the memory of any include graph fixed, far above what a real skin needs (a handful
// of includes of a few hundred entries; the largest dialogs and menus measured hold 10,000
// controls and 8,000 entries, written out rather than included).
#pragma once

namespace SkinBounds {

// Files nest at most this deep below the first one of a load.
constexpr int kMaxIncludeDepth = 16;
// One load reads at most this many files, counting a file each time it is included.
constexpr int kMaxIncludes = 4096;
// One load of resource files applies at most this many entries ("res" elements), counting every
// file each time it is included (about a third of a second of work).
constexpr int kMaxResourceEntries = 1 << 20;
// The files one menu or panel load includes make at most this many elements (entries, controls
// and what they hold), counting a file each time it is included (some tens of megabytes, and
// seconds of work).
constexpr int kMaxIncludedElements = 1 << 15;
// Decoded skin pictures alive at once (kept for the skin or held by its controls) take at most
// this many bytes, 4 a pixel: twenty times all the pictures of the bundled skin, two pictures of
// 4000 x 4000 pixels.
constexpr long long kMaxPictureBytes = 128ll << 20;

}  // namespace SkinBounds
