#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QList>

namespace tunetrawl {

// Shows an ItemList with the picture of each item's icon slot.
class TypeIconModel final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeIconModel)
public:
    explicit TypeIconModel(const QList<QIcon> &slotIcons, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<QIcon> m_slots;
};

} // namespace tunetrawl
