#pragma once

#include <QIcon>
#include <QList>

#include <array>
#include <span>
#include <string_view>

namespace tunetrawl {

// One type icon slot: the extension whose desktop icon fills it.
struct TypeIconSlot
{
    std::string_view extension; // upper case, with its dot
    int slot;
};

inline constexpr int kTypeIconSlotCount = 20;

// In the order the slots are filled. Slot 19 has no extension; slot 16 is the web site.
inline constexpr std::array<TypeIconSlot, 19> kTypeIconSlots{{
    {".MP2", 17}, {".MP3", 0},  {".MP4", 1},  {".VQF", 2},   {".MID", 3},
    {".WAV", 4},  {".SND", 5},  {".RAM", 6},  {".MOV", 7},   {".AVI", 8},
    {".VIV", 9},  {".AAC", 10}, {".MPG", 11}, {".ZIP", 12},  {".ASX", 13},
    {".MOD", 14}, {".VOC", 15}, {".HTML", 16}, {".KAR", 18},
}};

// The small pictures the results tree shows beside its entries, one per type code:
// the desktop's icon for the MIME type of each slot's extension, else the default file
// icon. Needs a QApplication.
class TypeIcons final
{
public:
    TypeIcons() = delete;

    // All kTypeIconSlotCount slots filled from `table`; a slot the table does not name
    // gets the default file icon.
    static QList<QIcon> slotIcons(std::span<const TypeIconSlot> table = kTypeIconSlots);

    // The desktop's icon for files with this extension ("x.mp3" is asked), or the
    // default file icon when the type is unknown or the theme has no picture for it.
    static QIcon iconForExtension(std::string_view extension);
    static QIcon defaultFileIcon();

    // Without a desktop (offscreen, a bare X server) no icon theme is set and no type
    // icon would be found: then use the installed Adwaita theme. Called by the above.
    static void ensureIconTheme();
};

// The slot pictures for TypeIconModel, index = type code.
inline QList<QIcon> typeSlotIcons()
{
    return TypeIcons::slotIcons();
}

} // namespace tunetrawl
