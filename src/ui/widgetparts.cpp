#include "ui/widgetparts.h"

#include "ui/twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListView>

namespace tunetrawl {

QRect toPixelRect(const QRectF &twips)
{
    return twipsRect(twips.left(), twips.top(), twips.width(), twips.height());
}

QRectF toTwipsRect(const QRect &pixels)
{
    return QRectF(toTwips(pixels.left()), toTwips(pixels.top()), toTwips(pixels.width()),
                  toTwips(pixels.height()));
}

void fitOnOneLine(QLabel *label, int widthPixels)
{
    QFont font = label->font();
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > widthPixels)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

void setTeal(QAbstractItemView *list)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Highlight, QColor(0, 128, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    list->setPalette(palette);
}

void name(QWidget *widget, const QString &accessibleName)
{
    widget->setAccessibleName(accessibleName);
}

QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), qApp->style()->standardIcon(fallback));
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QListView *makeList(QWidget *parent, const char *objectName, const QString &hint)
{
    auto *list = new QListView(parent);
    list->setObjectName(QLatin1String(objectName));
    list->setToolTip(hint);
    name(list, hint);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    return list;
}

} // namespace tunetrawl
