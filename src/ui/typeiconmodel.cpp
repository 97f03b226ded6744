#include "ui/typeiconmodel.h"

#include <QColor>

#include "platform/itemlist.h"

namespace tunetrawl {

namespace {

struct StatusMarker
{
    char digit;
    const char *sign;
    const char *colour;
    const char *hint;
};

constexpr StatusMarker kMarkers[] = {
    {'1', "\u2026 ", "#a05a00", "Server busy: try again later"},
    {'2', "\u2717 ", "#8a8a8a", "Could not be retrieved"},
    {'3', "\u2713 ", "#1a7f37", "Retrieved"},
};

const StatusMarker *markerOf(const QString &caption)
{
    if (caption.size() < 2 || caption.at(0) != QChar(3))
        return nullptr;
    for (const StatusMarker &m : kMarkers)
        if (caption.at(1) == QLatin1Char(m.digit))
            return &m;
    return nullptr;
}

} // namespace

TypeIconModel::TypeIconModel(const QList<QIcon> &slotIcons, QObject *parent)
    : QIdentityProxyModel(parent), m_slots(slotIcons)
{
}

void TypeIconModel::setSourceModel(QAbstractItemModel *source)
{
    m_list = qobject_cast<const ItemList *>(source);
    QIdentityProxyModel::setSourceModel(source);
}

// A view lays out every row when it is shown (the results tree at the end of a search,
// tens of thousands of rows), asking for each row's index twice; the generic mapping
// through the source costs several times this direct answer, which is the same index.
QModelIndex TypeIconModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || !m_list)
        return QIdentityProxyModel::index(row, column, parent);
    if (row < 0 || column != 0 || row >= m_list->rowCount())
        return {};
    return createIndex(row, column);
}

QVariant TypeIconModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole) {
        const int slot = QIdentityProxyModel::data(index, ItemList::IconIndexRole).toInt();
        if (slot >= 0 && slot < m_slots.size())
            return m_slots.at(slot);
        return {};
    }
    // A leading status marker (code 3 and a digit) is shown as a sign, a colour and a
    // hover text instead of its characters.
    const QString caption = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    const StatusMarker *marker = markerOf(caption);
    switch (role) {
    case Qt::DisplayRole:
        if (caption.size() >= 2 && caption.at(0) == QChar(3))
            return marker ? QString(QString::fromUtf8(marker->sign) + caption.sliced(2)) : caption.sliced(2);
        return caption;
    case Qt::ForegroundRole:
        if (marker)
            return QColor(marker->colour);
        break;
    case Qt::ToolTipRole:
        if (marker)
            return QString::fromLatin1(marker->hint);
        break;
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace tunetrawl
