#include "ui/typeicons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace tunetrawl {

namespace {

constexpr QLatin1StringView kIconDirectory("/usr/share/icons");
constexpr QLatin1StringView kFallbackTheme("Adwaita");
// What Qt reports when no desktop chose a theme: it holds no type icons.
constexpr QLatin1StringView kBareTheme("hicolor");

} // namespace

void TypeIcons::ensureIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != kBareTheme)
        return;
    if (!QFileInfo::exists(kIconDirectory + QLatin1Char('/') + kFallbackTheme + QLatin1String("/index.theme")))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(kIconDirectory)) {
        paths.prepend(kIconDirectory);
        QIcon::setThemeSearchPaths(paths);
    }
    QIcon::setThemeName(kFallbackTheme);
}

QIcon TypeIcons::defaultFileIcon()
{
    ensureIconTheme();
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

QIcon TypeIcons::iconForExtension(std::string_view extension)
{
    ensureIconTheme();
    const QString dummy = QLatin1String("x") + QLatin1StringView(extension.data(), qsizetype(extension.size()));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(dummy, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return defaultFileIcon();
    // Themes often lack the specific picture ("audio-mpeg") but have the generic one.
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    return icon.isNull() ? defaultFileIcon() : icon;
}

QList<QIcon> TypeIcons::slotIcons(std::span<const TypeIconSlot> table)
{
    QList<QIcon> icons(kTypeIconSlotCount);
    for (const TypeIconSlot &row : table)
        if (row.slot >= 0 && row.slot < kTypeIconSlotCount)
            icons[row.slot] = iconForExtension(row.extension);
    const QIcon fallback = defaultFileIcon();
    for (QIcon &icon : icons)
        if (icon.isNull())
            icon = fallback;
    return icons;
}

} // namespace tunetrawl
