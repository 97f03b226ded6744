#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace tunetrawl {

// A failed property: says which and aborts, which libFuzzer records as a crash.
inline void fuzzCheck(bool ok, const char *what, const QString &detail = {})
{
    if (ok)
        return;
    std::fprintf(stderr, "property violated: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace tunetrawl
