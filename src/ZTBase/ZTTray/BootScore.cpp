// The boot-time score's layout and text tables (see BootScore.h).
#include "BootScore.h"

#include <algorithm>
#include <climits>

#include "platform/WideFormat.h"

const LPCWSTR BootScore::kControlNames[PLACES] = {
    L"img_minute_high", L"img_minute_low", L"text_minute",
    L"img_second_high", L"img_second_low", L"text_second",
};

namespace {

// Rows by (minutes: 0, 1-9, 10+) x (seconds: < 10, >= 10).
const BootScore::Layout kLayouts[3][2] = {
    {{{nullptr, nullptr, nullptr, nullptr, L"145,100", L"205,100"}},
     {{nullptr, nullptr, nullptr, L"115,100", L"175,100", L"235,100"}}},
    {{{nullptr, L"100,100", L"160,100", nullptr, L"190,100", L"250,100"}},
     {{nullptr, L"70,100", L"130,100", L"160,100", L"220,100", L"280,100"}}},
    {{{L"70,100", L"130,100", L"190,100", nullptr, L"220,100", L"280,100"}},
     {{L"", L"", L"", L"", L"", L""}}},
};

// The bands of the ranking text, by the total seconds they reach up to.
struct Band {
    int upTo;         // last total of the band
    double base;      // share at the band's start
    int start;        // total at which the band starts
    float perSecond;  // share lost per second (single precision, as the figures were tuned)
    LPCWSTR format;
};

const LPCWSTR kKeepItUp = L"击败全国%.1f%%的电脑，请继续保持哦！";
const LPCWSTR kCleanUp = L"击败全国%.1f%%的电脑，清理垃圾可提速～";
const float kLowest = 0.1f;

const Band kBands[] = {
    {10, 99.9, 10, 0.0f, kKeepItUp},
    {20, 100.0, 10, 0.5f, kKeepItUp},
    {120, 95.0, 20, 0.83f, kCleanUp},
    {INT_MAX, 12.0, 120, 0.1f, kCleanUp},
};

const Band& BandOf(int total) {
    for (const Band& band : kBands) {
        if (total <= band.upTo) return band;
    }
    return kBands[3];
}

}  // namespace

const BootScore::Layout& BootScore::LayoutFor(int minutes, int seconds) {
    int row = minutes == 0 ? 0 : minutes < 10 ? 1 : 2;
    return kLayouts[row][seconds < 10 ? 0 : 1];
}

int BootScore::DigitAt(int place, int minutes, int seconds) {
    switch (place) {
        case MINUTE_HIGH:
            return minutes / 10;
        case MINUTE_LOW:
            return minutes % 10;
        case SECOND_HIGH:
            return seconds / 10;
        case SECOND_LOW:
            return seconds % 10;
        default:
            return -1;
    }
}

float BootScore::Share(int totalSeconds) {
    const Band& band = BandOf(totalSeconds);
    double share = band.base - (totalSeconds - band.start) * double(band.perSecond);
    // Past four minutes the last band runs out; the text keeps speaking of a share.
    return std::max(float(share), kLowest);
}

CString BootScore::TipText(int minutes, int seconds) {
    int total = minutes * 60 + seconds;
    return CString(FormatWide(BandOf(total).format, double(Share(total))).c_str());
}
