#pragma once

#include "search/pagebuffer.h"

#include <QString>

namespace tunetrawl {

// The HTTP connections of the window, one connection slot each.
inline constexpr int kConnectionSlots = 22;

// What the search remembers about the request running on one connection.
struct ConnectionSlot
{
    // The engine's template with its "|"; relative links are completed from it.
    QString addressTemplate;
    QString engineName;
    PageBuffer page;
    // 0 = no error; set by the error notification, -1 for a file transfer without size.
    int errorCode = 0;
    // Results this slot's current page added.
    int resultsKept = 0;
};

} // namespace tunetrawl
