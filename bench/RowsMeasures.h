// The drawn row controls filled in the benchmark's own process: a tree (three levels, toggle
// buttons, two columns), a list (title, time, a link and a check box a row) and a grid (three
// cells a row) filled from code with 1,000, 10,000 and 100,000 items up to an answer that needs
// their layout, so that the cost an item shows whether filling grows with the items filled; and
// the first paint that follows.
#pragma once

#include <string>

namespace bench {

struct RowsRun {
    double fillMs = 0;   // the items added, and laid out
    double paintMs = 0;  // the first paint after them
};

class RowsMeasures {
public:
    enum Kind { kTree, kList, kGrid, kKinds };

    // Writes the skin (its resource file and the button strip) into folder (ending with a
    // backslash).
    explicit RowsMeasures(const std::wstring& folder);

    RowsRun Fill(Kind kind, int items);
    static const char* KindName(Kind kind);

private:
    std::wstring root_;
};

}  // namespace bench
