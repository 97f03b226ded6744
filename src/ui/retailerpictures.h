#pragma once

#include <QPixmap>
#include <QSize>

namespace tunetrawl {

// The pictures of the main window's two retailer panels and of the web picture beside
// the site label, drawn rather than shipped. `size` in device-independent pixels.
enum class RetailerPicture { Movies, Music };

QPixmap drawRetailerPicture(RetailerPicture kind, QSize size, qreal devicePixelRatio = 1);
QPixmap drawWebPicture(QSize size, qreal devicePixelRatio = 1);

} // namespace tunetrawl
