#pragma once
// The test a search makes of every row it scans: whether a row's folded text contains the folded
// text typed, a literal match of UTF-16 code units. A keystroke tests every row of a million-row
// table with it, twice a row (the name and the initials, a dozen characters each), so it looks for
// eight places at a time for the text's first and last characters and compares the others only
// where both are found. Plain C++ over the rows' own texts: no copy is made of them.
#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class FoldedTextMatch {
public:
    // `needle` must outlive the match (the search's folded text).
    explicit FoldedTextMatch(std::u16string_view needle) : m_needle(needle) {}

    // The needle's length in UTF-16 code units.
    size_t size() const { return m_needle.size(); }
    // Whether `text` contains the needle (the empty needle is in every text).
    Q_ALWAYS_INLINE bool In(std::u16string_view text) const { return Find(text.data(), text.size()) != kNone; }

    // The first place in `text` (n code units) where the needle begins; kNone when it is not there.
    // Eight places are looked at together: where the needle's first character stands and its last
    // follows at its length, and only there are the characters between them compared.
    static constexpr size_t kNone = size_t(-1);
    Q_ALWAYS_INLINE size_t Find(const char16_t* text, size_t n) const
    {
        const size_t m = m_needle.size();
        if (m == 0)
            return 0;
        if (m > n)
            return kNone;
        const size_t last = n - m;  // the last place the needle can begin
        const char16_t first = m_needle[0], final = m_needle[m - 1];
#if defined(__SSE2__)
        if (last >= kLanes - 1) {
            const __m128i wantFirst = _mm_set1_epi16(short(first));
            const __m128i wantFinal = _mm_set1_epi16(short(final));
            for (size_t at = 0;;) {
                // The places from `at`, or the last eight places once fewer are left (those before
                // `at` it looks at again are left out). Both loads stay within the text.
                const size_t base = std::min(at, last - (kLanes - 1));
                const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base));
                const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base + m - 1));
                unsigned hits = unsigned(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, wantFirst), _mm_cmpeq_epi16(ends, wantFinal))));
                hits &= ~0u << (2 * (at - base));  // two bits a place
                while (hits) {
                    const size_t p = base + size_t(std::countr_zero(hits) >> 1);
                    if (BetweenAt(text + p))
                        return p;
                    hits &= hits - 1;
                    hits &= hits - 1;
                }
                if (base + kLanes > last)
                    return kNone;
                at = base + kLanes;
            }
        }
#endif
        for (size_t p = 0; p <= last; ++p)
            if (text[p] == first && text[p + m - 1] == final && BetweenAt(text + p))
                return p;
        return kNone;
    }

private:
    static constexpr size_t kLanes = 8;  // places looked at together
    // Whether the needle's characters between its first and its last follow at `p`.
    Q_ALWAYS_INLINE bool BetweenAt(const char16_t* p) const
    {
        for (size_t k = 1; k + 1 < m_needle.size(); ++k)
            if (p[k] != m_needle[k])
                return false;
        return true;
    }
    std::u16string_view m_needle;
};

// How many nulls `text` (n code units) holds; `last` gets the place of the last one (left as it
// is when there is none). For texts of several rows, each row's followed by a null: the rows a
// place is past.
inline size_t CountNulls(const char16_t* text, size_t n, size_t& last)
{
    size_t count = 0, i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const unsigned nulls = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), zero)));
        if (nulls) {
            count += size_t(std::popcount(nulls)) / 2;  // two bits a character
            last = i + size_t(31 - std::countl_zero(nulls)) / 2;
        }
    }
#endif
    for (; i < n; ++i)
        if (text[i] == 0) {
            ++count;
            last = i;
        }
    return count;
}
