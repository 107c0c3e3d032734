// The toolkit measured in the benchmark's own process, over the skin it writes (BenchSkin.h):
// generated dialogs of 100, 1,000 and 10,000 controls built from XML and painted (first paint and
// a full repaint) beside parsing and walking the same file and one BitBlt of a same-sized bitmap
// (the first paint's own anchor is GdiFloor.h); a shown dialog with nothing moving beside a bare
// Win32 dialog.
#pragma once

#include "DialogCalls.h"

#include <windows.h>

#include <string>

namespace bench {

struct DialogRun {
    double buildMs = 0;       // the dialog made from its XML, hidden
    double firstPaintMs = 0;  // shown and painted the first time
    double repaintMs = 0;     // painted again, whole
};

struct IdleRun {
    double cpuPercent = 0;
    double messagesPerSecond = 0;
    double paintsPerSecond = 0;
};

// What the toolkit asked of the system while a dialog was built and painted once.
struct DialogCounts {
    long gdiObjects = 0;  // GDI objects alive in the process after the first paint, beyond before
    long windows = 0;     // windows of this thread after the build, beyond before
    long messages = 0;    // messages sent to the dialog's windows while it was built and painted
    CallCounts build;     // the toolkit's system calls while the dialog was built
    CallCounts paint;     // and while it was shown and painted the first time
    CallCounts repaint;   // and while it was painted again, whole
    long filesRead = 0;   // the skin cache's figures after the first paint
    long picturesDecoded = 0;
    long pictureCopies = 0;
    long looksMade = 0;
    long textsDrawn = 0;     // lines of text drawn from glyph pictures, without GDI+
    long textsMeasured = 0;  // and heights told from them

    // The counts as lines of text for the benchmark's breakdown.
    std::string Text() const;
};

// Shows the window at (10, 10) and paints it whole: a first paint as the measures time it.
void ShowAndPaint(HWND window);

class DialogMeasures {
public:
    // Writes the skin into folder (ending with a backslash).
    explicit DialogMeasures(const std::wstring& folder);

    // The dialog of that many controls (100, 1,000 or 10,000).
    DialogRun BuildAndPaint(int controls);
    // The 250 controls of one kind (0 to 3) of the 1,000-control dialog alone.
    DialogRun BuildAndPaintKind(int kind);
    static const char* KindName(int kind);
    double ParseAndWalk(int controls);
    // One BitBlt of a bitmap the size of the dialog to a shown window.
    double Blit();
    // Decoding the dialog's pictures, each once.
    double DecodePictures();
    DialogCounts Count(int controls);

    IdleRun IdleDialog(unsigned ms);
    static IdleRun IdleBareDialog(unsigned ms);

private:
    DialogRun BuildAndPaintFile(const std::wstring& file);

    std::wstring root_;
};

}  // namespace bench
