#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QList>
#include <QPointer>

namespace tunetrawl {

class ItemList;

// Shows an ItemList with the picture of each item's icon slot.
class TypeIconModel final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeIconModel)
public:
    explicit TypeIconModel(const QList<QIcon> &slotIcons, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    void setSourceModel(QAbstractItemModel *source) override;

private:
    QList<QIcon> m_slots;
    // The source when it is an ItemList, whose rows need no mapping; it clears itself
    // when the list goes away.
    QPointer<const ItemList> m_list;
};

} // namespace tunetrawl
