#pragma once

#include <QObject>

class QAbstractItemView;
class QItemSelection;
class QModelIndex;

namespace tunetrawl {

class ItemList;

// Keeps a list view and the ItemList behind it in step: the user's current row and
// selection go into the list (which the logic reads), and the logic's changes to them
// show in the view. Rows of the view's model are the list's rows.
class ListBinding final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBinding)
public:
    ListBinding(QAbstractItemView &view, ItemList &list);

private:
    void fromView(const QItemSelection &selected, const QItemSelection &deselected);
    void currentFromView(const QModelIndex &current);
    void toView(const QModelIndex &first, const QModelIndex &last, const QList<int> &roles);
    void currentToView(int index);

    QAbstractItemView &m_view;
    ItemList &m_list;
    bool m_syncing = false;
};

} // namespace tunetrawl
