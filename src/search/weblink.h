#pragma once

#include <QStringView>

namespace tunetrawl {

// The one place that decides what counts as a web or FTP link: http and https alike,
// letter case ignored.

// The text begins with "http://" or "https://".
bool isWebLink(QStringView text);
// The text holds "http://" or "https://" anywhere.
bool containsWebLink(QStringView text);
// The text holds "ftp://" anywhere.
bool containsFtpLink(QStringView text);

} // namespace tunetrawl
