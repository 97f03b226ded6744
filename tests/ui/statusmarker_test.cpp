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

// The model answers indexes of an ItemList source directly; they must be the ones the
// generic mapping gives, and none outside the list or after the list is gone.
TEST(TypeIconModelIndex, SameAsMappedFromTheSource)
{
    auto *list = new ItemList;
    TypeIconModel model({});
    model.setSourceModel(list);
    for (int i = 0; i < 3; ++i)
        list->append(QStringLiteral("item %1").arg(i));
    const struct
    {
        int row;
        int column;
        bool valid;
    } cases[] = {{0, 0, true}, {2, 0, true}, {3, 0, false}, {-1, 0, false}, {0, 1, false}};
    for (const auto &c : cases) {
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(index.isValid(), c.valid) << c.row << ',' << c.column;
        EXPECT_EQ(index, model.mapFromSource(list->index(c.row, c.column))) << c.row;
        if (c.valid) {
            EXPECT_EQ(model.data(index).toString(), QStringLiteral("item %1").arg(c.row));
        }
    }
    // Rows appended in a batch are not the views' yet.
    {
        const ItemList::Batch batch(*list);
        list->append(QStringLiteral("pending"));
        EXPECT_FALSE(model.index(3, 0).isValid());
    }
    EXPECT_TRUE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).isValid()); // a list has no children
    delete list;
    EXPECT_FALSE(model.index(0, 0).isValid());
}
