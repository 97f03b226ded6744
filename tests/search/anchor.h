#pragma once

#include <QString>

#include <ostream>

namespace tunetrawl {

// An anchor as a scanner hands it on, printable in test failures.
struct Anchor
{
    QString address;
    QString text;
    bool operator==(const Anchor &) const = default;
};

inline void PrintTo(const Anchor &a, std::ostream *os)
{
    *os << "{" << a.address.toStdString() << " | " << a.text.toStdString() << "}";
}

} // namespace tunetrawl
