#pragma once

#include <QStringView>

// The one place that decides what counts as a web link: http and https alike, in
// any letter case.

// The text begins with "http://" or "https://".
bool isWebLink(QStringView text);
// The text holds "http://" or "https://" anywhere.
bool containsWebLink(QStringView text);
