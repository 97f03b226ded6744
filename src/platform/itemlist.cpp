#include "platform/itemlist.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

// Placeholder implementation: linear lookups and a simple file format.
// (Replaced by the indexed implementation.)
struct ItemList::Impl
{
    QList<ListItem> items;
    int current = -1;
    bool switch1 = true;
    bool switch2 = true;
    ListItem empty;
};

ItemList::ItemList(QObject *parent) : QAbstractListModel(parent), d(std::make_unique<Impl>()) {}
ItemList::~ItemList() = default;

int ItemList::count() const { return int(d->items.size()); }

void ItemList::clear()
{
    beginResetModel();
    d->items.clear();
    d->current = -1;
    endResetModel();
}

int ItemList::insert(int position, const QString &caption, const QString &text2, qint32 number, int icon)
{
    if (position < 0 || position > count())
        position = count();
    beginInsertRows({}, position, position);
    d->items.insert(position, ListItem{caption, text2, number, icon, false});
    endInsertRows();
    return position;
}

int ItemList::append(const QString &caption, const QString &text2, qint32 number, int icon)
{
    return insert(-1, caption, text2, number, icon);
}

bool ItemList::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    beginRemoveRows({}, index, index);
    d->items.removeAt(index);
    endRemoveRows();
    if (d->current >= count())
        d->current = count() - 1;
    return true;
}

const ListItem &ItemList::item(int index) const
{
    if (index < 0 || index >= count())
        return d->empty;
    return d->items.at(index);
}

QString ItemList::caption(int index) const { return item(index).caption; }
QString ItemList::text2(int index) const { return item(index).text2; }
qint32 ItemList::number(int index) const { return item(index).number; }
int ItemList::icon(int index) const { return item(index).icon; }
bool ItemList::isSelected(int index) const { return item(index).selected; }

void ItemList::setCaption(int index, const QString &v)
{
    if (index < 0 || index >= count())
        return;
    d->items[index].caption = v;
    Q_EMIT dataChanged(this->index(index), this->index(index));
}
void ItemList::setText2(int index, const QString &v)
{
    if (index < 0 || index >= count())
        return;
    d->items[index].text2 = v;
    Q_EMIT dataChanged(this->index(index), this->index(index));
}
void ItemList::setNumber(int index, qint32 v)
{
    if (index < 0 || index >= count())
        return;
    d->items[index].number = v;
    Q_EMIT dataChanged(this->index(index), this->index(index));
}
void ItemList::setIcon(int index, int v)
{
    if (index < 0 || index >= count())
        return;
    d->items[index].icon = v;
    Q_EMIT dataChanged(this->index(index), this->index(index));
}
void ItemList::setSelected(int index, bool v)
{
    if (index < 0 || index >= count())
        return;
    d->items[index].selected = v;
    Q_EMIT dataChanged(this->index(index), this->index(index));
}

int ItemList::currentIndex() const { return d->current; }
void ItemList::setCurrentIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    d->current = index;
    Q_EMIT currentIndexChanged(index);
}

void ItemList::selectAll()
{
    for (auto &it : d->items)
        it.selected = true;
    if (count())
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

void ItemList::clearSelection()
{
    for (auto &it : d->items)
        it.selected = false;
    if (count())
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

int ItemList::selectedCount() const
{
    int n = 0;
    for (const auto &it : d->items)
        n += it.selected;
    return n;
}

int ItemList::findCaption(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (d->items[i].caption == text)
            return i;
    return -1;
}

int ItemList::findText2(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (d->items[i].text2 == text)
            return i;
    return -1;
}

bool ItemList::displaySwitch1() const { return d->switch1; }
void ItemList::setDisplaySwitch1(bool on) { d->switch1 = on; Q_EMIT displaySwitchesChanged(); }
bool ItemList::displaySwitch2() const { return d->switch2; }
void ItemList::setDisplaySwitch2(bool on) { d->switch2 = on; Q_EMIT displaySwitchesChanged(); }

bool ItemList::save(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    for (const auto &it : d->items)
        out << it.caption << '\t' << it.text2 << '\t' << it.number << '\t' << it.icon << '\n';
    out.flush();
    return f.commit();
}

bool ItemList::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    beginResetModel();
    d->items.clear();
    d->current = -1;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        if (parts.size() != 4)
            continue;
        d->items.append(ListItem{parts[0], parts[1], parts[2].toInt(), parts[3].toInt(), false});
    }
    endResetModel();
    return true;
}

int ItemList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ItemList::data(const QModelIndex &mi, int role) const
{
    if (!mi.isValid() || mi.row() >= count())
        return {};
    const ListItem &it = d->items[mi.row()];
    switch (role) {
    case Qt::DisplayRole: return it.caption;
    case Text2Role: return it.text2;
    case NumberRole: return it.number;
    case IconIndexRole: return it.icon;
    case SelectedRole: return it.selected;
    default: return {};
    }
}

bool ItemList::setData(const QModelIndex &mi, const QVariant &value, int role)
{
    if (!mi.isValid() || mi.row() >= count())
        return false;
    switch (role) {
    case Qt::EditRole: setCaption(mi.row(), value.toString()); return true;
    case Text2Role: setText2(mi.row(), value.toString()); return true;
    case NumberRole: setNumber(mi.row(), value.toInt()); return true;
    case IconIndexRole: setIcon(mi.row(), value.toInt()); return true;
    case SelectedRole: setSelected(mi.row(), value.toBool()); return true;
    default: return false;
    }
}
