#include "platform/itemlist.h"

#include "platform/listfileformat.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>

namespace {

// No cached position is stale.
constexpr int Clean = std::numeric_limits<int>::max();

struct Node
{
    ListItem item;
    // Index as of the last renumbering; trustworthy only below Impl::dirtyFrom.
    int pos = 0;
};

// The nodes sharing one text, kept in list order so that the front is the first match.
// Inserting or removing other items never changes the relative order of these nodes.
using Bucket = QList<Node *>;
using TextIndex = QHash<QString, Bucket>;

// Past this many duplicates a node is located in its bucket by binary search.
constexpr qsizetype LinearBucketLimit = 16;

constexpr qsizetype WriteChunk = 64 * 1024;

} // namespace

struct ItemList::Impl
{
    // A deque keeps both ends cheap: removing the first item of a long list is common.
    std::deque<std::unique_ptr<Node>> rows;
    TextIndex byCaption;
    TextIndex byText2;
    // Lowest index whose cached position may be stale. Appending never lowers it.
    int dirtyFrom = Clean;
    int current = -1;
    int selected = 0;
    bool switch1 = true;
    bool switch2 = true;
    ListItem empty;

    int size() const { return int(rows.size()); }
    bool valid(int index) const { return index >= 0 && index < size(); }

    void renumber()
    {
        if (dirtyFrom == Clean)
            return;
        for (int i = dirtyFrom; i < size(); ++i)
            rows[size_t(i)]->pos = i;
        dirtyFrom = Clean;
    }

    int positionOf(const Node *node)
    {
        if (node->pos >= dirtyFrom)
            renumber();
        return node->pos;
    }

    void markShifted(int from) { dirtyFrom = std::min(dirtyFrom, from); }

    // `node` must already sit in `rows`; `isLast` says it is the last row (no renumbering needed).
    void link(TextIndex &index, const QString &key, Node *node, bool isLast)
    {
        Bucket &bucket = index[key];
        if (bucket.isEmpty() || isLast) {
            bucket.append(node);
            return;
        }
        renumber();
        const auto at = std::upper_bound(bucket.begin(), bucket.end(), node->pos,
                                         [](int pos, const Node *n) { return pos < n->pos; });
        bucket.insert(at, node);
    }

    void unlink(TextIndex &index, const QString &key, Node *node)
    {
        const auto it = index.find(key);
        if (it == index.end())
            return;
        Bucket &bucket = *it;
        if (bucket.size() == 1 || bucket.front() == node) {
            bucket.removeFirst();
        } else if (bucket.back() == node) {
            bucket.removeLast();
        } else if (bucket.size() <= LinearBucketLimit) {
            bucket.removeOne(node);
        } else {
            renumber();
            const auto at = std::lower_bound(bucket.begin(), bucket.end(), node->pos,
                                             [](const Node *n, int pos) { return n->pos < pos; });
            if (at != bucket.end() && *at == node)
                bucket.erase(at);
        }
        if (bucket.isEmpty())
            index.erase(it);
    }

    int first(const TextIndex &index, const QString &key)
    {
        const auto it = index.constFind(key);
        if (it == index.cend() || it->isEmpty())
            return -1;
        return positionOf(it->front());
    }

    void resetContents()
    {
        rows.clear();
        byCaption.clear();
        byText2.clear();
        dirtyFrom = Clean;
        selected = 0;
    }

    bool write(const QString &path, std::optional<QFileDevice::Permissions> permissions) const;

    // Appends without model signals; used while loading inside a model reset.
    void appendRaw(ListItem item)
    {
        auto node = std::make_unique<Node>();
        node->item = std::move(item);
        node->pos = size();
        Node *n = node.get();
        rows.push_back(std::move(node));
        link(byCaption, n->item.caption, n, true);
        link(byText2, n->item.text2, n, true);
    }
};

bool ItemList::Impl::write(const QString &path,
                           std::optional<QFileDevice::Permissions> permissions) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any byte is written, so private contents are never readable by others.
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }

    QByteArray chunk;
    chunk.reserve(WriteChunk + 1024);
    bool first = true;
    for (const auto &node : rows) {
        ListFileFormat::appendLine(chunk, node->item, first);
        first = false;
        if (chunk.size() >= WriteChunk) {
            if (file.write(chunk) != chunk.size()) {
                file.cancelWriting();
                return false;
            }
            chunk.clear();
        }
    }
    if (!chunk.isEmpty() && file.write(chunk) != chunk.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

ItemList::ItemList(QObject *parent) : QAbstractListModel(parent), d(std::make_unique<Impl>()) {}
ItemList::~ItemList() = default;

int ItemList::count() const { return d->size(); }

void ItemList::clear()
{
    const bool hadCurrent = d->current != -1;
    beginResetModel();
    d->resetContents();
    d->current = -1;
    endResetModel();
    if (hadCurrent)
        Q_EMIT currentIndexChanged(-1);
}

int ItemList::insert(int position, const QString &caption, const QString &text2, qint32 number,
                     int icon)
{
    const int n = count();
    if (position < 0 || position > n)
        position = n;
    const bool isLast = position == n;

    beginInsertRows({}, position, position);
    auto node = std::make_unique<Node>();
    node->item = ListItem{caption, text2, number, icon, false};
    node->pos = position;
    Node *raw = node.get();
    d->rows.insert(d->rows.begin() + position, std::move(node));
    if (!isLast)
        d->markShifted(position);
    d->link(d->byCaption, caption, raw, isLast);
    d->link(d->byText2, text2, raw, isLast);
    const bool currentMoved = d->current >= position;
    if (currentMoved)
        ++d->current;
    endInsertRows();

    if (currentMoved)
        Q_EMIT currentIndexChanged(d->current);
    return position;
}

int ItemList::append(const QString &caption, const QString &text2, qint32 number, int icon)
{
    return insert(-1, caption, text2, number, icon);
}

bool ItemList::remove(int index)
{
    if (!d->valid(index))
        return false;
    beginRemoveRows({}, index, index);
    Node *node = d->rows[size_t(index)].get();
    d->selected -= node->item.selected ? 1 : 0;
    d->unlink(d->byCaption, node->item.caption, node);
    d->unlink(d->byText2, node->item.text2, node);
    d->rows.erase(d->rows.begin() + index);
    if (index < count())
        d->markShifted(index);

    bool currentChanged = true;
    if (d->current == index)
        d->current = -1;
    else if (d->current > index)
        --d->current;
    else
        currentChanged = false;
    endRemoveRows();

    if (currentChanged)
        Q_EMIT currentIndexChanged(d->current);
    return true;
}

const ListItem &ItemList::item(int index) const
{
    if (!d->valid(index))
        return d->empty;
    return d->rows[size_t(index)]->item;
}

QString ItemList::caption(int index) const { return item(index).caption; }
QString ItemList::text2(int index) const { return item(index).text2; }
qint32 ItemList::number(int index) const { return item(index).number; }
int ItemList::icon(int index) const { return item(index).icon; }
bool ItemList::isSelected(int index) const { return item(index).selected; }

void ItemList::setCaption(int index, const QString &caption)
{
    if (!d->valid(index))
        return;
    Node *node = d->rows[size_t(index)].get();
    if (node->item.caption == caption)
        return;
    d->unlink(d->byCaption, node->item.caption, node);
    node->item.caption = caption;
    d->link(d->byCaption, caption, node, index == count() - 1);
    Q_EMIT dataChanged(this->index(index), this->index(index), {Qt::DisplayRole, Qt::EditRole});
}

void ItemList::setText2(int index, const QString &text2)
{
    if (!d->valid(index))
        return;
    Node *node = d->rows[size_t(index)].get();
    if (node->item.text2 == text2)
        return;
    d->unlink(d->byText2, node->item.text2, node);
    node->item.text2 = text2;
    d->link(d->byText2, text2, node, index == count() - 1);
    Q_EMIT dataChanged(this->index(index), this->index(index), {Text2Role});
}

void ItemList::setNumber(int index, qint32 number)
{
    if (!d->valid(index) || d->rows[size_t(index)]->item.number == number)
        return;
    d->rows[size_t(index)]->item.number = number;
    Q_EMIT dataChanged(this->index(index), this->index(index), {NumberRole});
}

void ItemList::setIcon(int index, int icon)
{
    if (!d->valid(index) || d->rows[size_t(index)]->item.icon == icon)
        return;
    d->rows[size_t(index)]->item.icon = icon;
    Q_EMIT dataChanged(this->index(index), this->index(index), {IconIndexRole});
}

void ItemList::setSelected(int index, bool selected)
{
    if (!d->valid(index))
        return;
    ListItem &it = d->rows[size_t(index)]->item;
    if (it.selected == selected)
        return;
    it.selected = selected;
    d->selected += selected ? 1 : -1;
    Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
}

int ItemList::currentIndex() const { return d->current; }

void ItemList::setCurrentIndex(int index)
{
    if (index < -1 || index >= count() || index == d->current)
        return;
    d->current = index;
    Q_EMIT currentIndexChanged(index);
}

void ItemList::selectAll()
{
    if (d->selected == count())
        return;
    for (auto &node : d->rows)
        node->item.selected = true;
    d->selected = count();
    Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
}

void ItemList::clearSelection()
{
    if (d->selected == 0)
        return;
    for (auto &node : d->rows)
        node->item.selected = false;
    d->selected = 0;
    Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
}

int ItemList::selectedCount() const { return d->selected; }

int ItemList::findCaption(const QString &text) const { return d->first(d->byCaption, text); }
int ItemList::findText2(const QString &text) const { return d->first(d->byText2, text); }

bool ItemList::displaySwitch1() const { return d->switch1; }

void ItemList::setDisplaySwitch1(bool on)
{
    if (d->switch1 == on)
        return;
    d->switch1 = on;
    Q_EMIT displaySwitchesChanged();
}

bool ItemList::displaySwitch2() const { return d->switch2; }

void ItemList::setDisplaySwitch2(bool on)
{
    if (d->switch2 == on)
        return;
    d->switch2 = on;
    Q_EMIT displaySwitchesChanged();
}

bool ItemList::save(const QString &path) const { return d->write(path, std::nullopt); }

bool ItemList::save(const QString &path, QFileDevice::Permissions permissions) const
{
    return d->write(path, permissions);
}

bool ItemList::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QList<ListItem> items = ListFileFormat::parse(data);

    const bool hadCurrent = d->current != -1;
    beginResetModel();
    d->resetContents();
    d->current = -1;
    for (ListItem &item : items)
        d->appendRaw(std::move(item));
    endResetModel();
    if (hadCurrent)
        Q_EMIT currentIndexChanged(-1);
    return true;
}

int ItemList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant ItemList::data(const QModelIndex &mi, int role) const
{
    if (!checkIndex(mi, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListItem &it = item(mi.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return it.caption;
    case Text2Role: return it.text2;
    case NumberRole: return it.number;
    case IconIndexRole: return it.icon;
    case SelectedRole: return it.selected;
    default: return {};
    }
}

bool ItemList::setData(const QModelIndex &mi, const QVariant &value, int role)
{
    if (!checkIndex(mi, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int row = mi.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: setCaption(row, value.toString()); return true;
    case Text2Role: setText2(row, value.toString()); return true;
    case NumberRole: setNumber(row, value.toInt()); return true;
    case IconIndexRole: setIcon(row, value.toInt()); return true;
    case SelectedRole: setSelected(row, value.toBool()); return true;
    default: return false;
    }
}
