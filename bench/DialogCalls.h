// The calls this program makes to the system while the benchmark watches: the toolkit's calls
// into GDI+, GDI, the window manager and the file system, counted by kind through the program's
// own import table (what the system libraries call among themselves is not counted).
#pragma once

#include <string>

namespace bench {

struct CallCounts {
    enum Kind {
        kFilesOpened,
        kWindowsMade,
        kGdiplusPictures,  // pictures drawn by GDI+
        kGdiplusTexts,     // texts drawn by GDI+
        kGdiplusOutlines,  // text outlines built by GDI+ (texts measured)
        kGdiplusFills,     // shapes filled or outlined by GDI+
        kGdiplusCanvases,  // GDI+ graphics made over a DC or a bitmap
        kGdiplusDecodes,   // pictures decoded
        kGdiplusCopies,    // pictures copied
        kGdiplusViews,     // bitmaps made over pixels already in memory
        kGdiBlits,         // BitBlt and StretchBlt
        kGdiBlends,        // AlphaBlend
        kGdiBitmaps,       // DIB sections and compatible bitmaps made
        kGdiTexts,         // texts drawn by GDI, and solid fills drawn through ExtTextOut
        kKinds
    };
    long counts[kKinds] = {};

    // "name count, ..." of the kinds counted at least once.
    std::string Text() const;
};

class DialogCalls {
public:
    // Starts counting (the first time: puts the counters into the import table).
    DialogCalls();
    // What was called since this object was made.
    CallCounts Counted() const;

private:
    CallCounts start_;
};

}  // namespace bench
