#include "platform/itemlist.h"
#include "ui/typeiconmodel.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace tunetrawl;

// The status marker in front of a caption shows as a sign, a colour and a hover text,
// never as its control character.
TEST(StatusMarkers, ShownAsSignsNotCharacters)
{
    ItemList list;
    TypeIconModel model({});
    model.setSourceModel(&list);
    const struct
    {
        QString caption;
        QString shown;
        bool coloured;
    } cases[] = {
        {QStringLiteral("Blue Moon"), QStringLiteral("Blue Moon"), false},
        {QString(QChar(3)) + "3Blue Moon", QString::fromUtf8("\u2713 Blue Moon"), true},
        {QString(QChar(3)) + "1Blue Moon", QString::fromUtf8("\u2026 Blue Moon"), true},
        {QString(QChar(3)) + "2Blue Moon", QString::fromUtf8("\u2717 Blue Moon"), true},
        {QString(QChar(3)) + QChar(0) + "ftp://a:b@host", QStringLiteral("ftp://a:b@host"), false},
    };
    for (const auto &c : cases) {
        list.clear();
        list.append(c.caption);
        const QModelIndex index = model.index(0, 0);
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), c.shown) << c.shown.toStdString();
        EXPECT_EQ(model.data(index, Qt::ForegroundRole).isValid(), c.coloured);
        EXPECT_EQ(model.data(index, Qt::ToolTipRole).isValid(), c.coloured);
    }
}
