#pragma once

#include <QStringView>

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>

namespace tunetrawl {
#endif

// Character searches for the extraction path. Most searches there end a few dozen
// characters on, where the call and set-up of QStringView::indexOf cost more than the
// scan; these are inline and look at eight characters a step.
namespace TextScan {

// Index of the first `c` at or after `from`, or -1.
inline qsizetype indexOf(QStringView text, qsizetype from, char16_t c)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, needle)));
        if (mask)
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// Index of the first character at or after `from` that is the ASCII letter `lower` in
// either case, or -1.
inline qsizetype indexOfLetter(QStringView text, qsizetype from, char16_t lower)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i caseBit = _mm_set1_epi16(0x20);
    const __m128i needle = _mm_set1_epi16(short(lower));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i hit = _mm_cmpeq_epi16(_mm_or_si128(v, caseBit), needle);
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        if (mask)
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if ((p[i] | 0x20) == lower)
            return i;
    return -1;
}

} // namespace TextScan

} // namespace tunetrawl
