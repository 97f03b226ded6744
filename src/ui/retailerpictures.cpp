/*
 * Paints the retailer panel pictures and the globe picture with QPainter into transparent pixmaps,
 * so nothing needs to be shipped as image files. drawRetailerPicture paints a gradient card with a
 * square art area above a caption strip. It hands that area to one of two private painters: a
 * clapperboard for movies, or two beamed notes for music. drawWebPicture paints a shaded globe
 * crossed by meridians and parallels. Every length is a fraction of the requested size in
 * device-independent pixels, so the pictures scale with it and stay sharp at any device pixel
 * ratio.
 */
#include "ui/retailerpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tunetrawl {

namespace {

// The buffer has size × ratio physical pixels, but with the ratio set, painters address it in
// device-independent units. For example, 40×30 at ratio 2 gives an 80×60 buffer that is drawn in
// 40×30 coordinates. The transparent fill lets the corners outside the rounded card show the
// background.
QPixmap blank(QSize size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawClapperboard(QPainter &p, const QRectF &area)
{
    const double w = area.width(), h = area.height();
    const QRectF body(area.left(), area.top() + h * 0.3, w, h * 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(body, 2, 2);
    // The hinged stick, striped, lifted a little.
    p.save();
    // The hinge sits just above the body (0.27 against 0.3 of the height), and rotating by -14
    // degrees lifts the stick's far end. save/restore keeps this transform away from the slots
    // drawn after it.
    p.translate(area.left(), area.top() + h * 0.27);
    p.rotate(-14);
    const QRectF stick(0, -h * 0.22, w, h * 0.22);
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(stick);
    p.setBrush(QColor(30, 30, 30));
    for (int i = 0; i < 4; ++i) {
        QPainterPath stripe;
        // Each stripe is a parallelogram leaning right by 0.08w. Stripes start a quarter width
        // apart from 0.05w, so the last one (i = 3) tops out at 0.80w–1.00w and stays on the
        // stick.
        const double x = w * (0.05 + 0.25 * i);
        stripe.moveTo(x, stick.bottom());
        stripe.lineTo(x + w * 0.12, stick.bottom());
        stripe.lineTo(x + w * 0.2, stick.top());
        stripe.lineTo(x + w * 0.08, stick.top());
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    p.restore();
    p.setBrush(QColor(30, 30, 30));
    // Three slots at 0.12, 0.40 and 0.68 of the width, each 0.18 wide, so the last one ends at
    // 0.86w.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(body.left() + w * (0.12 + 0.28 * i), body.top() + h * 0.16, w * 0.18, h * 0.08));
}

void drawNotes(QPainter &p, const QRectF &area)
{
    const double w = area.width(), h = area.height();
    const QColor ink(250, 250, 250);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const QSizeF head(w * 0.34, h * 0.24);
    // The right head sits higher (0.85 against 0.55 of a head's height above the bottom), which
    // makes the beam rise to the right.
    const QPointF left(area.left() + w * 0.22, area.bottom() - head.height() * 0.55);
    const QPointF right(area.left() + w * 0.78, area.bottom() - head.height() * 0.85);
    // Translating to the head's centre before rotating tilts each ellipse in place instead of
    // swinging it about the pixmap's origin.
    for (const QPointF &c : {left, right}) {
        p.save();
        p.translate(c);
        p.rotate(-20);
        p.drawEllipse(QPointF(0, 0), head.width() / 2, head.height() / 2);
        p.restore();
    }
    const double stem = w * 0.08;
    // Each stem stands at its head's right edge: the centre plus half the head width, minus the
    // stem width.
    const double leftX = left.x() + head.width() / 2 - stem, rightX = right.x() + head.width() / 2 - stem;
    // The right stem reaches the top of the area and the left one starts 0.12h lower. The beam
    // joins both stem tops as a parallelogram 0.16h thick.
    const double topL = area.top() + h * 0.12, topR = area.top();
    p.drawRect(QRectF(leftX, topL, stem, left.y() - topL));
    p.drawRect(QRectF(rightX, topR, stem, right.y() - topR));
    QPainterPath beam;
    beam.moveTo(leftX, topL);
    beam.lineTo(rightX + stem, topR);
    beam.lineTo(rightX + stem, topR + h * 0.16);
    beam.lineTo(leftX, topL + h * 0.16);
    beam.closeSubpath();
    p.drawPath(beam);
}

} // namespace

QPixmap drawRetailerPicture(RetailerPicture kind, QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap = blank(size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels, so it is neither blurred nor
    // clipped at the edges.
    const QRectF all(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const bool movies = kind == RetailerPicture::Movies;

    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, movies ? QColor(120, 40, 60) : QColor(0, 128, 128));
    fill.setColorAt(1, movies ? QColor(50, 10, 25) : QColor(0, 56, 72));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(fill);
    p.drawRoundedRect(all, 5, 5);

    QFont font;
    font.setBold(true);
    // The caption is 20% of the height, but never under 8 px. For example, height 60 gives a 12 px
    // font and a 15.6 px text strip.
    font.setPixelSize(std::max(8, int(size.height() * 0.2)));
    const double textH = font.pixelSize() * 1.3;
    // The art square is the smaller of 62% of the width and the height left after the caption and
    // 10 px of margins. For example, 80×60 gives min(49.6, 60 − 15.6 − 10) = 34.4, centred across
    // and placed 6 px from the top.
    const double side = std::min(size.width() * 0.62, size.height() - textH - 10.0);
    const QRectF art((size.width() - side) / 2, 6, side, side);
    if (movies)
        drawClapperboard(p, art);
    else
        drawNotes(p, art);

    p.setFont(font);
    p.setPen(QColor(255, 230, 140));
    // The caption strip is full width and ends 3 px above the bottom edge.
    p.drawText(QRectF(0, size.height() - textH - 3, size.width(), textH), Qt::AlignCenter,
               movies ? QStringLiteral("Movies") : QStringLiteral("Music"));
    return pixmap;
}

QPixmap drawWebPicture(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap = blank(size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less than the shorter side, so the 1-pixel outline fits inside the pixmap.
    const double d = std::min(size.width(), size.height()) - 2.0;
    const QRectF globe((size.width() - d) / 2, (size.height() - d) / 2, d, d);
    // Moving the gradient's centre up and left by 0.2d gives the globe a lit upper-left side.
    QRadialGradient sea(globe.center() - QPointF(d * 0.2, d * 0.2), d * 0.7);
    sea.setColorAt(0, QColor(120, 200, 230));
    sea.setColorAt(1, QColor(0, 90, 140));
    p.setPen(QPen(QColor(0, 60, 100), 1));
    p.setBrush(sea);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 245, 255, 200), 1));
    // Narrowing the circle by 0.3d on each side gives an elliptical meridian. The two lines after
    // it add the central meridian and the equator.
    p.drawEllipse(globe.adjusted(d * 0.3, 0, -d * 0.3, 0));
    p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    // The parallels lie a quarter diameter above and below the centre. With radius d/2 and offset
    // d/4, the half chord is sqrt((d/2)² − (d/4)²) = d·√3/4 ≈ 0.433d, so each line ends on the
    // outline.
    for (double f : {0.25, 0.75}) {
        const double y = globe.top() + d * f;
        const double half = d * 0.433; // the half chord at a quarter of the diameter
        p.drawLine(QPointF(globe.center().x() - half, y), QPointF(globe.center().x() + half, y));
    }
    return pixmap;
}

} // namespace tunetrawl
