#pragma once

#include "settings/mediatable.h"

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

inline constexpr int kTypeIconSlotCount = kTypeSlotCount;

// Each media type's slot with its first extension, then the web site's slot. Slot 19
// has no extension.
inline constexpr auto kTypeIconSlots = [] {
    std::array<TypeIconSlot, kMediaOptionCount + 1> table{};
    for (size_t i = 0; i < kMediaOptions.size(); ++i)
        table[i] = {iconExtension(kMediaOptions[i]), kMediaOptions[i].typeCode};
    table.back() = {kWebSiteExtension, kWebSiteSlot};
    return table;
}();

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
