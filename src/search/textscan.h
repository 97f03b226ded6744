#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tunetrawl {

// Byte searches for the extraction path. Most searches there end a few dozen bytes on,
// where a library call costs more than the scan; these are inline and look at sixteen
// bytes a step.
namespace TextScan {

// Marks the upper halves of the vector registers clean. Library code (memmove, Qt's
// AVX paths) may leave them in use; the SSE code here and every SSE move the compiler
// emits then run several times slower on some processors until they are cleared (a
// third of the time of a page dense with kept links). Code built without AVX holds
// nothing there; where this code is built for AVX the compiler clears them itself.
inline void clearUpperVectorState()
{
#if defined(__x86_64__) && !defined(__AVX__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper");
#endif
}

// Index of the first `c` at or after `from`, or -1 (on a text).
inline qsizetype indexOf(QStringView text, qsizetype from, char16_t c)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, needle))))
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// Index of the first character at or below `limit` at or after `from`, or -1.
inline qsizetype indexOfAtMost(QStringView text, qsizetype from, char16_t limit)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i bound = _mm_set1_epi16(short(limit));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        // Unsigned v <= limit exactly where v - limit saturates to zero.
        const __m128i atMost = _mm_cmpeq_epi16(_mm_subs_epu16(v, bound), zero);
        if (const unsigned mask = unsigned(_mm_movemask_epi8(atMost)))
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] <= limit)
            return i;
    return -1;
}

// Index of the first `c` at or after `from`, or -1.
inline qsizetype indexOf(QByteArrayView text, qsizetype from, char c)
{
    if (from < 0)
        from = 0;
    const char *p = text.data();
    const qsizetype n = text.size();
#ifdef __SSE2__
    // The first 64 bytes inline, where most of these searches end; memchr beyond.
    const __m128i needle = _mm_set1_epi8(c);
    for (const qsizetype stop = from + 64; from + 16 <= n && from < stop; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + from));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle))))
            return from + std::countr_zero(mask);
    }
#endif
    if (from >= n)
        return -1;
    const void *hit = std::memchr(p + from, c, size_t(n - from));
    return hit ? static_cast<const char *>(hit) - p : -1;
}

// Index of the first position i at or after `from` (and at least 1) where text[i] is
// the ASCII letter `lower` in either case and text[i - 1] is `before`, or -1. Bytes of
// multi-byte characters never match an ASCII letter.
inline qsizetype indexOfLetterAfter(QByteArrayView text, qsizetype from, char before, char lower)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = from < 1 ? 1 : from;
#ifdef __SSE2__
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i letter = _mm_set1_epi8(lower);
    const __m128i previous = _mm_set1_epi8(before);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v, caseBit), letter),
                                          _mm_cmpeq_epi8(w, previous));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
            return i + std::countr_zero(mask);
    }
#endif
    for (; i < n; ++i)
        if ((p[i] | 0x20) == lower && p[i - 1] == before)
            return i;
    return -1;
}

// Index of the first position i at or after `from` where text[i] is `first` and
// text[i + 1] is `second`, or -1.
inline qsizetype indexOfPair(QByteArrayView text, qsizetype from, char first, char second)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    for (; i + 17 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(w, b));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
            return i + std::countr_zero(mask);
    }
#endif
    for (; i + 1 < n; ++i)
        if (p[i] == first && p[i + 1] == second)
            return i;
    return -1;
}

// Index of the first `a` or `b` at or after `from`, or -1.
inline qsizetype indexOfEither(QByteArrayView text, qsizetype from, char a, char b)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
            return i + std::countr_zero(mask);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b)
            return i;
    return -1;
}

// Like indexOfPair, and `seen` is set when `c` occurs between `from` and the pair found
// (or the end), or possibly up to fifteen bytes behind that.
// Written out beside indexOfPair on purpose: as one template for both, the literal scan of a
// page dense with anchors ran 40 % slower.
inline qsizetype indexOfPairNoting(QByteArrayView text, qsizetype from, char first, char second, char c,
                                   bool &seen)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    qsizetype i = from < 0 ? 0 : from;
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi8(first);
    const __m128i b = _mm_set1_epi8(second);
    const __m128i noted = _mm_set1_epi8(c);
    __m128i any = _mm_setzero_si128();
    for (; i + 17 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
        any = _mm_or_si128(any, _mm_cmpeq_epi8(v, noted));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(w, b));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit))) {
            seen = seen || _mm_movemask_epi8(any) != 0;
            return i + std::countr_zero(mask);
        }
    }
    seen = seen || _mm_movemask_epi8(any) != 0;
#endif
    for (; i + 1 < n; ++i) {
        if (p[i] == first && p[i + 1] == second)
            return i;
        seen = seen || p[i] == c;
    }
    if (i < n)
        seen = seen || p[i] == c;
    return -1;
}

} // namespace TextScan

} // namespace tunetrawl
