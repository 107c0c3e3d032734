// How much one load of skin files may bring in, whatever the files say (a load: a dialog, a menu
// or a panel's sub-file with everything it includes, see SkinLoad.h). A skin comes from outside
// (the file the user picks in the skin chooser, an archive that can be replaced), and a file may
// include another many times over, level after level: these bounds keep the work and the memory
// of any include graph fixed, far above what a real skin needs (a handful of includes of a few
// hundred entries, 33 KB of XML in all for the bundled skin; the largest dialogs and menus
// measured hold 10,000 controls and 8,000 entries, written out rather than included, in under a
// megabyte each).
#pragma once

namespace SkinBounds {

// Files nest at most this deep below the first one of a load.
constexpr int kMaxIncludeDepth = 16;
// One load reads at most this many files, counting a file each time it is included.
constexpr int kMaxIncludes = 4096;
// One load of resource files applies at most this many entries ("res" elements), counting every
// file each time it is included (about a third of a second of work).
constexpr int kMaxResourceEntries = 1 << 20;
// The files one load includes make at most this many elements (entries, controls, rows, items and
// columns, and what they hold), counting a file each time it is included (some tens of megabytes,
// and seconds of work).
constexpr int kMaxIncludedElements = 1 << 15;
// Decoded skin pictures alive at once (kept for the skin or held by its controls) take at most
// this many bytes, 4 a pixel: twenty times all the pictures of the bundled skin, two pictures of
// 4000 x 4000 pixels.
constexpr long long kMaxPictureBytes = 128ll << 20;
// One load reads at most this many bytes of skin XML (16 MiB), counting a file each time it is
// included, though it parses each file once: a dialog of 20,000 controls written out takes about
// 1.4 MB.
constexpr int kMaxLoadBytes = 1 << 24;
// String references insert at most this many characters in one load (four million: sixty-four of
// the longest text one reference may give, or the titles of 20,000 controls at 200 characters
// each); the bundled skin's strings hold a few hundred.
constexpr int kMaxExpandedCharacters = 1 << 22;

}  // namespace SkinBounds
