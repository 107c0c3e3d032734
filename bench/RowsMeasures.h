// The drawn row controls filled in the benchmark's own process: a tree (three levels, toggle
// buttons, two columns), a list (title, time, a link and a check box a row) and a grid (three
// cells a row) filled from code with 1,000, 10,000 and 100,000 items up to an answer that needs
// their layout, so that the cost an item shows whether filling grows with the items filled; and
// the first paint that follows. Every count fills 100,000 items in all (100 fills of 1,000, 10
// of 10,000, one of 100,000, each kept), so that every figure stores as much and is taken over
// about the same time.
#pragma once

#include <string>

namespace bench {

struct RowsRun {
    double fillMs = 0;   // a fill's items added, and laid out (the mean of the fills)
    double itemUs = 0;   // the same for one item
    double paintMs = 0;  // the first paint after the last fill
};

class RowsMeasures {
public:
    enum Kind { kTree, kList, kGrid, kKinds };

    // Writes the skin (its resource file and the button strip) into folder (ending with a
    // backslash).
    explicit RowsMeasures(const std::wstring& folder);

    // Fills of that many items, as many as make kItemsFilled items in all.
    RowsRun Fill(Kind kind, int items);
    static const char* KindName(Kind kind);

    static const int kItemsFilled = 100000;

private:
    // One fill in a dialog of its own: its time, and the paint's after it when asked.
    double FillOnce(Kind kind, int items, double* paintMs);

    std::wstring root_;
};

}  // namespace bench
