#include "ui/typeiconmodel.h"

#include "platform/itemlist.h"

namespace tunetrawl {

TypeIconModel::TypeIconModel(const QList<QIcon> &slotIcons, QObject *parent)
    : QIdentityProxyModel(parent), m_slots(slotIcons)
{
}

QVariant TypeIconModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole) {
        const int slot = QIdentityProxyModel::data(index, ItemList::IconIndexRole).toInt();
        if (slot >= 0 && slot < m_slots.size())
            return m_slots.at(slot);
        return {};
    }
    if (role == Qt::DisplayRole) {
        // A leading status marker (code 3 and a digit) is not for display.
        QString text = QIdentityProxyModel::data(index, role).toString();
        if (text.size() >= 2 && text.at(0) == QChar(3))
            text.remove(0, 2);
        return text;
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace tunetrawl
