// Menus measured in the benchmark's own process: menus of 1,000 and 8,000 entries written as
// "item" elements, each opened (read, laid out, its window made) and painted the first time, so
// that the cost per entry shows whether opening grows with the entries alone.
#pragma once

#include <string>

namespace bench {

class MenuMeasures {
public:
    // Writes the menus into folder (ending with a backslash), beside a skin of their own.
    explicit MenuMeasures(const std::wstring& folder);

    // The menu of that many entries opened and painted once, in ms.
    double Open(int entries);

    static const int kSizes[2];

private:
    std::wstring root_;
};

}  // namespace bench
