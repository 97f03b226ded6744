/*
 * Checks that the type icon slots each hold a drawable picture: slots named by a known extension
 * get a theme icon, while unknown extensions and slots no table entry names fall back to the
 * default file icon.
 */
#include "ui/typeicons.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(TypeIcons, EverySlotHasAPicture)
{
    const QList<QIcon> icons = typeSlotIcons();
    ASSERT_EQ(icons.size(), kTypeIconSlotCount);
    for (int slot = 0; slot < icons.size(); ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(icons[slot].isNull());
        // A non-null icon can still fail to render, so a 16x16 pixmap is requested too.
        EXPECT_FALSE(icons[slot].pixmap(16, 16).isNull());
    }
    // Without a desktop the installed theme stands in, so known types get their icon.
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    const QString defaultName = TypeIcons::defaultFileIcon().name();
    EXPECT_NE(icons[0].name(), defaultName) << "MP3";
    EXPECT_NE(icons[16].name(), defaultName) << "HTML";
    EXPECT_EQ(icons[19].name(), defaultName) << "the slot no extension fills";
}

TEST(TypeIcons, AnUnknownTypeGetsTheDefaultFileIcon)
{
    // The fallback check below only means something if the MIME database really cannot match this
    // extension.
    ASSERT_TRUE(QMimeDatabase().mimeTypeForFile(QStringLiteral("x.ZQX9"), QMimeDatabase::MatchExtension).isDefault());
    constexpr std::array<TypeIconSlot, 2> table{{{".ZQX9", 3}, {".WAV", 4}}};
    const QList<QIcon> icons = TypeIcons::slotIcons(table);
    const QString defaultName = TypeIcons::defaultFileIcon().name();
    EXPECT_EQ(icons[3].name(), defaultName);
    EXPECT_NE(icons[4].name(), defaultName);
    // Slot 0 is absent from this two-entry table.
    EXPECT_EQ(icons[0].name(), defaultName) << "not in the table";
}

} // namespace
