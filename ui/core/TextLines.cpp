// Lines of a text broken at a width the way GDI+ breaks them.
#include "core/TextLines.h"

BOOL BreakTextLines(HDC dc, LPCWSTR s, int length, int width, int height, std::vector<TextLine>& lines) {
    lines.clear();
    int sum = 0;
    int top = 0;
    while (sum < length) {
        int fit = 0;
        SIZE size = {};
        // fit receives how many characters from sum fit in width; size is measured again below for
        // the final line.
        if (!::GetTextExtentExPointW(dc, s + sum, length - sum, width, &fit, nullptr, &size)) {
            return FALSE;
        }
        const int fitted = fit;
        // When the first remaining character is wider than width, the loop ends with TRUE and the
        // rest of the text gets no lines.
        if (fit == 0) {
            break;
        }
        int feed = 0;
        while (feed < fit && s[sum + feed] != L'\n') {
            ++feed;
        }
        int end = fit;
        if (feed < fit) {
            end = fit = feed;
        } else if (fit < length - sum) {
            if (s[sum + fit] == L' ') {
                while (sum + fit < length && s[sum + fit] == L' ') {
                    ++fit;
                }
            } else {
                // Walks back to the last blank; with none before the cut, the word is split at
                // fitted.
                while (s[sum + fit - 1] != L' ') {
                    if (--fit == 0) {
                        fit = fitted;
                        break;
                    }
                }
            }
            end = fit;
            // Blanks before the cut are left out of the line's count but are still consumed
            // through fit.
            while (end > 0 && s[sum + end - 1] == L' ') {
                --end;
            }
            if (end == 0) {
                return FALSE;
            }
        }
        TextLine line;
        line.first = sum;
        line.count = end;
        line.top = top;
        if (!::GetTextExtentExPointW(dc, s + sum, end, width, nullptr, nullptr, &size)) {
            return FALSE;
        }
        line.width = int(size.cx);
        line.height = int(size.cy);
        line.wrapped = feed == fitted && fitted < length - sum;
        lines.push_back(line);
        // The extra one skips the line feed itself; blanks skipped after a cut are already counted
        // in fit.
        sum += fit + (feed < fitted ? 1 : 0);
        top += line.height;
        // The line that passes height is still kept.
        if (top > height) {
            break;
        }
    }
    return TRUE;
}
