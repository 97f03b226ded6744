#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <QStyle>

class QAbstractItemView;
class QGroupBox;
class QLabel;
class QListView;
class QWidget;

namespace tunetrawl {

// Small builders the main window's frames share: named frames, labels and lists, the
// accessible name, and the twips/pixels conversions of rectangles.
QRect toPixelRect(const QRectF &twips);
QRectF toTwipsRect(const QRect &pixels);
// Linux fonts run wider than the ones the window was drawn for: a heading that must stay
// on one line in a fixed frame gets a smaller size instead of being cut.
void fitOnOneLine(QLabel *label, int widthPixels);
// The results tree and the verified sites show their highlighted entries in teal.
void setTeal(QAbstractItemView *list);
// What desktop automation and screen readers call the element.
void name(QWidget *widget, const QString &accessibleName);
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback);
QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption);
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text);
QListView *makeList(QWidget *parent, const char *objectName, const QString &hint);

} // namespace tunetrawl
