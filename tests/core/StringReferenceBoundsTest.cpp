// String references in texts built to make the expansion slow or large: long runs of "[",
// values that refer to themselves, and chains of entries that double at every step.
#include "CoreTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class StringReferenceBounds : public testing::Test {
protected:
    CString Expand(const std::wstring& text) {
        return zt::test::ExpandFromTable(text.c_str(), table_, &lookups_);
    }

    std::map<std::wstring, std::wstring> table_ = {
        {L"A", L"x"},
        {L"TWICE", L"t[TWICE][TWICE]"},
    };
    long long lookups_ = 0;
};

TEST_F(StringReferenceBounds, LongRunsOfOpeningBracketsAreReadInOnePass) {
    const size_t kLength = 400000;
    struct Case {
        std::wstring text;
        std::wstring expanded;
    };
    const Case cases[] = {
        {std::wstring(kLength, L'['), std::wstring(kLength, L'[')},
        {std::wstring(kLength, L'[') + L"A]", std::wstring(kLength - 1, L'[') + L"x"},
        {L"[A]" + std::wstring(kLength, L'[') + L"]", L"x" + std::wstring(kLength, L'[') + L"]"},
    };
    for (const Case& c : cases) {
        lookups_ = 0;
        CString result = Expand(c.text);
        EXPECT_TRUE(result == CString(c.expanded.c_str())) << "text of " << c.text.size();
        EXPECT_LE(lookups_, 2) << "only names without another \"[\" in them are looked up";
    }
}

TEST_F(StringReferenceBounds, AValueThatHoldsItselfTwiceStopsAtTheLengthBound) {
    lookups_ = 0;
    CString result = Expand(L"[TWICE]");
    EXPECT_LE(result.GetLength(), 65536);
    EXPECT_EQ(L't', result[0]) << "expanded, as far as the bounds allow";
    EXPECT_LE(lookups_, 1 << 20) << "the work is bounded, not only the result";
}

TEST_F(StringReferenceBounds, ChainsThatDoubleAtEveryStepStayWithinTheBounds) {
    // E0 = "e"; Ek = "x[E(k-1)][E(k-1)]": E40 would be 2^41 characters long.
    table_[L"E0"] = L"e";
    for (int k = 1; k <= 40; ++k) {
        std::wstring previous = L"[E" + std::to_wstring(k - 1) + L"]";
        table_[L"E" + std::to_wstring(k)] = L"x" + previous + previous;
    }
    lookups_ = 0;
    CString result = Expand(L"<[E40]>");
    EXPECT_LE(result.GetLength(), 65536);
    EXPECT_EQ(L'<', result[0]);
    EXPECT_EQ(L'>', result[result.GetLength() - 1]);
    EXPECT_LE(lookups_, 1 << 20);
    // Small chains expand whole.
    EXPECT_TRUE(Expand(L"[E3]") == CString(L"xxxeexeexxeexee"));
}

}  // namespace
