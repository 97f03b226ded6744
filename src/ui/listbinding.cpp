/*
 * Mirrors the selection and the current row in both directions between a list view's selection
 * model and an ItemList. View signals reach fromView and currentFromView, which write into the
 * list. The list's dataChanged and currentIndexChanged signals reach toView and currentToView,
 * which write into the selection model. All four handlers share the m_syncing flag and return at
 * once while another of them is writing, so a change made by one side does not echo back to the
 * other.
 */
#include "ui/listbinding.h"

#include "platform/itemlist.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace tunetrawl {

// The binding is parented to the view, so it is deleted with it. selectionModel() is read only
// once here, so the view's model must already be set when the binding is made.
ListBinding::ListBinding(QAbstractItemView &view, ItemList &list)
    : QObject(&view), m_view(view), m_list(list)
{
    QItemSelectionModel *selection = view.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, &ListBinding::fromView);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentFromView(current); });
    connect(&list, &QAbstractItemModel::dataChanged, this, &ListBinding::toView);
    connect(&list, &ItemList::currentIndexChanged, this, &ListBinding::currentToView);
}

void ListBinding::fromView(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_syncing)
        return;
    m_syncing = true;
    for (const QModelIndex &index : deselected.indexes())
        m_list.setSelected(index.row(), false);
    for (const QModelIndex &index : selected.indexes())
        m_list.setSelected(index.row(), true);
    m_syncing = false;
}

void ListBinding::currentFromView(const QModelIndex &current)
{
    if (m_syncing)
        return;
    m_syncing = true;
    // When the view has no current row, the list receives -1.
    m_list.setCurrentIndex(current.isValid() ? current.row() : -1);
    m_syncing = false;
}

void ListBinding::toView(const QModelIndex &first, const QModelIndex &last, const QList<int> &roles)
{
    // Only changes that carry SelectedRole matter here; changes to text or icons are ignored.
    if (m_syncing || !roles.contains(ItemList::SelectedRole))
        return;
    m_syncing = true;
    QAbstractItemModel *model = m_view.model();
    QItemSelection select, deselect;
    for (int row = first.row(); row <= last.row(); ++row) {
        // Only column 0 is used, and row numbers are carried over unchanged between the list and
        // the view's model.
        const QModelIndex index = model->index(row, 0);
        (m_list.isSelected(row) ? select : deselect).select(index, index);
    }
    QItemSelectionModel *selection = m_view.selectionModel();
    // Each of the two sets is applied in a single call rather than one call per row.
    selection->select(deselect, QItemSelectionModel::Deselect);
    selection->select(select, QItemSelectionModel::Select);
    m_syncing = false;
}

void ListBinding::currentToView(int index)
{
    if (m_syncing)
        return;
    m_syncing = true;
    // NoUpdate moves the current row without touching the selection, which toView handles on its
    // own. An index of -1 gives an invalid model index, which clears the current row.
    m_view.selectionModel()->setCurrentIndex(m_view.model()->index(index, 0),
                                             QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

} // namespace tunetrawl
