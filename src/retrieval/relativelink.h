#pragma once

#include <QString>

namespace tunetrawl {

// Makes a link that is neither a web nor an FTP link absolute against `base` (the
// current address, the last page the search asked for):
//   "/x.mp3"   -> scheme and host of base + "/x.mp3"
//   "//h/x"    -> scheme of base + "//h/x"
//   "./x.mp3"  -> like "x.mp3"
//   "x.mp3"    -> base up to its last "/" (its whole text when it has only the
//                 scheme's two), then "/" when missing, then the link
// The query and fragment of base never count as part of its path.
QString completeRelativeLink(const QString &link, const QString &base);

} // namespace tunetrawl
