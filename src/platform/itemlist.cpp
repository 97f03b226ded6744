#include "platform/itemlist.h"

#include "platform/listfileformat.h"
#include "platform/textindex.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tunetrawl {

namespace {

// No cached position is stale.
constexpr int Clean = std::numeric_limits<int>::max();

struct Node
{
    ListItem item;
    // The texts' hashes are not kept: only a removal needs one again, and a smaller node
    // is less memory to fill for a list that grows by tens of thousands of items.
    // Index as of the last renumbering; trustworthy only below Impl::dirtyFrom.
    int pos = 0;
};

constexpr qsizetype WriteChunk = 64 * 1024;

// Nodes live in blocks so that an item costs no allocation of its own, and never move:
// the indexes point at them.
class NodePool final
{
public:
    Node *acquire()
    {
        if (!m_free.empty()) {
            Node *n = m_free.back();
            m_free.pop_back();
            return n;
        }
        if (m_blocks.empty() || m_usedInLast == BlockSize) {
            m_blocks.push_back(std::make_unique<Node[]>(BlockSize));
            m_usedInLast = 0;
        }
        return &m_blocks.back()[m_usedInLast++];
    }

    void release(Node *node)
    {
        *node = Node(); // frees its texts now
        m_free.push_back(node);
    }

    void clear()
    {
        m_blocks.clear();
        m_free.clear();
        m_usedInLast = 0;
    }

private:
    static constexpr size_t BlockSize = 128;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::vector<Node *> m_free;
    size_t m_usedInLast = 0;
};

} // namespace

struct ItemList::Impl
{
    // A deque keeps both ends cheap: removing the first item of a long list is common.
    std::deque<Node *> rows;
    NodePool pool;
    TextIndex<Node> byCaption{&ListItem::caption};
    TextIndex<Node> byText2{&ListItem::text2};
    const TextHashKey key{QRandomGenerator::global()->generate64(),
                          QRandomGenerator::global()->generate64()};
    // The caption index is built on the first caption lookup and kept from then on: the
    // results tree, the longest list, is searched by second text only, and keeping a
    // second index while tens of thousands of results arrive costs a cache miss apiece.
    bool captionsIndexed = false;
    // Lowest index whose cached position may be stale. Appending never lowers it.
    int dirtyFrom = Clean;
    int current = -1;
    int selected = 0;
    int batchDepth = 0;
    // First row appended in the open batch that the views do not know yet; -1: none.
    int pendingFrom = -1;
    bool switch1 = true;
    bool switch2 = true;
    mutable QString fileError;
    ListItem empty;

    int size() const { return int(rows.size()); }
    bool valid(int index) const { return index >= 0 && index < size(); }
    Node *node(int index) const { return rows[size_t(index)]; }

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

    auto renumberer()
    {
        return [this] { renumber(); };
    }

    void linkCaption(Node *n, bool isLast)
    {
        if (!captionsIndexed)
            return;
        byCaption.add(n, textHash(n->item.caption, key), isLast, renumberer());
    }

    void linkText2(Node *n, bool isLast, const quint64 *hash = nullptr)
    {
        byText2.add(n, hash ? *hash : textHash(n->item.text2, key), isLast, renumberer());
    }

    void unlinkCaption(Node *n)
    {
        if (captionsIndexed)
            byCaption.remove(n, textHash(n->item.caption, key), renumberer());
    }

    const TextIndex<Node> &captionIndex()
    {
        if (!captionsIndexed) {
            captionsIndexed = true;
            // In list order, so that each group's front is its first item.
            for (Node *n : rows)
                linkCaption(n, true);
        }
        return byCaption;
    }
    void unlinkText2(Node *n) { byText2.remove(n, textHash(n->item.text2, key), renumberer()); }

    int find(const TextIndex<Node> &index, QStringView text, quint64 hash)
    {
        const Node *n = index.first(text, hash);
        return n ? positionOf(n) : -1;
    }
    int find(const TextIndex<Node> &index, QStringView text)
    {
        return find(index, text, textHash(text, key));
    }

    void resetContents()
    {
        rows.clear();
        byCaption.clear();
        captionsIndexed = false;
        byText2.clear();
        pool.clear();
        dirtyFrom = Clean;
        selected = 0;
        pendingFrom = -1; // a model reset tells the views everything anew
    }

    bool write(const QString &path, std::optional<QFileDevice::Permissions> permissions) const;

    // The caption equal to `caption` among the few items before row `end`, or null.
    const QString *recentCaption(QStringView caption, size_t end) const
    {
        for (size_t back = 1; back <= std::min<size_t>(end, 3); ++back) {
            const QString &other = rows[end - back]->item.caption;
            if (other.size() == caption.size()
                && (other.constData() == caption.data() || QStringView(other) == caption))
                return &other;
        }
        return nullptr;
    }

    // Without the caption index, an appended caption equal to one of the last few still
    // shares its copy: results repeat "Download" and the like by the thousand.
    void shareRecentCaption(Node *n)
    {
        QString &caption = n->item.caption;
        const QString *other = recentCaption(caption, rows.size() - 1); // n is the last row
        if (other && other->constData() != caption.constData())
            caption = *other; // else shared already
    }

    // Inserts without model signals; `position` must be in 0..size(). `text2Hash`: the
    // second text's, if known.
    Node *place(int position, ListItem item, const quint64 *text2Hash = nullptr)
    {
        const bool isLast = position == size();
        Node *n = pool.acquire();
        n->item = std::move(item);
        n->pos = position;
        if (isLast) {
            rows.push_back(n); // the usual case, far cheaper than a general insert
            if (!captionsIndexed)
                shareRecentCaption(n);
        } else {
            rows.insert(rows.begin() + position, n);
            markShifted(position);
        }
        linkCaption(n, isLast);
        linkText2(n, isLast, text2Hash);
        return n;
    }
};

bool ItemList::Impl::write(const QString &path,
                           std::optional<QFileDevice::Permissions> permissions) const
{
    QSaveFile file(path);
    auto fail = [&] {
        fileError = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Set before any byte is written, so private contents are never readable by others.
    if (permissions && !file.setPermissions(*permissions))
        return fail();

    QByteArray chunk;
    chunk.reserve(WriteChunk + 1024);
    bool first = true;
    for (const Node *node : rows) {
        ListFileFormat::appendLine(chunk, node->item, first);
        first = false;
        if (chunk.size() >= WriteChunk) {
            if (file.write(chunk) != chunk.size())
                return fail();
            chunk.clear();
        }
    }
    if (!chunk.isEmpty() && file.write(chunk) != chunk.size())
        return fail();
    if (!file.commit()) {
        fileError = file.errorString();
        return false;
    }
    return true;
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

int ItemList::insert(int position, QString caption, QString text2, qint32 number, int icon)
{
    return insertItem(position, ListItem{std::move(caption), std::move(text2), number, icon, false},
                      nullptr);
}

int ItemList::insertItem(int position, ListItem item, const quint64 *text2Hash)
{
    const int n = count();
    if (position < 0 || position > n)
        position = n;

    if (d->batchDepth > 0 && position == n) {
        // An append never moves the current item.
        d->place(position, std::move(item), text2Hash);
        if (d->pendingFrom < 0)
            d->pendingFrom = position;
        return position;
    }
    announcePending();

    beginInsertRows({}, position, position);
    d->place(position, std::move(item), text2Hash);
    const bool currentMoved = d->current >= position;
    if (currentMoved)
        ++d->current;
    endInsertRows();

    if (currentMoved)
        Q_EMIT currentIndexChanged(d->current);
    return position;
}

int ItemList::append(QString caption, QString text2, qint32 number, int icon)
{
    return insert(-1, std::move(caption), std::move(text2), number, icon);
}

int ItemList::appendSharing(QStringView caption, QString text2, qint32 number, int icon,
                            const Text2Key *key)
{
    Q_ASSERT(!key || key->text() == text2);
    const QString *recent = d->recentCaption(caption, d->rows.size());
    ListItem item{recent ? *recent : caption.toString(), std::move(text2), number, icon, false};
    return insertItem(-1, std::move(item), key ? &key->m_hash : nullptr);
}

void ItemList::beginBatch() { ++d->batchDepth; }

void ItemList::endBatch()
{
    if (d->batchDepth > 0 && --d->batchDepth == 0)
        announcePending();
}

void ItemList::announcePending()
{
    if (d->pendingFrom < 0)
        return;
    // The views learn of the rows between these two calls: rowCount() answers the old
    // count until then.
    beginInsertRows({}, d->pendingFrom, count() - 1);
    d->pendingFrom = -1;
    endInsertRows();
}

bool ItemList::announced(int index) const { return d->pendingFrom < 0 || index < d->pendingFrom; }

bool ItemList::remove(int index)
{
    if (!d->valid(index))
        return false;
    announcePending();
    beginRemoveRows({}, index, index);
    Node *node = d->node(index);
    d->selected -= node->item.selected ? 1 : 0;
    d->unlinkCaption(node);
    d->unlinkText2(node);
    d->rows.erase(d->rows.begin() + index);
    d->pool.release(node);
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
    return d->node(index)->item;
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
    Node *node = d->node(index);
    if (node->item.caption == caption)
        return;
    d->unlinkCaption(node);
    node->item.caption = caption;
    d->linkCaption(node, index == count() - 1);
    if (announced(index))
        Q_EMIT dataChanged(this->index(index), this->index(index), {Qt::DisplayRole, Qt::EditRole});
}

void ItemList::setText2(int index, const QString &text2)
{
    if (!d->valid(index))
        return;
    Node *node = d->node(index);
    if (node->item.text2 == text2)
        return;
    d->unlinkText2(node);
    node->item.text2 = text2;
    d->linkText2(node, index == count() - 1);
    if (announced(index))
        Q_EMIT dataChanged(this->index(index), this->index(index), {Text2Role});
}

void ItemList::setNumber(int index, qint32 number)
{
    if (!d->valid(index) || d->node(index)->item.number == number)
        return;
    d->node(index)->item.number = number;
    if (announced(index))
        Q_EMIT dataChanged(this->index(index), this->index(index), {NumberRole});
}

void ItemList::setIcon(int index, int icon)
{
    if (!d->valid(index) || d->node(index)->item.icon == icon)
        return;
    d->node(index)->item.icon = icon;
    if (announced(index))
        Q_EMIT dataChanged(this->index(index), this->index(index), {IconIndexRole});
}

void ItemList::setSelected(int index, bool selected)
{
    if (!d->valid(index))
        return;
    ListItem &it = d->node(index)->item;
    if (it.selected == selected)
        return;
    it.selected = selected;
    d->selected += selected ? 1 : -1;
    // Views keep their own selection: they must see the row before its change.
    announcePending();
    Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
}

int ItemList::currentIndex() const { return d->current; }

void ItemList::setCurrentIndex(int index)
{
    if (index < -1 || index >= count() || index == d->current)
        return;
    if (!announced(index))
        announcePending(); // the views follow the current item
    d->current = index;
    Q_EMIT currentIndexChanged(index);
}

void ItemList::selectAll()
{
    if (d->selected == count())
        return;
    announcePending();
    for (Node *node : d->rows)
        node->item.selected = true;
    d->selected = count();
    Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
}

void ItemList::clearSelection()
{
    if (d->selected == 0)
        return;
    announcePending();
    for (Node *node : d->rows)
        node->item.selected = false;
    d->selected = 0;
    Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
}

int ItemList::selectedCount() const { return d->selected; }

int ItemList::findCaption(const QString &text) const { return findCaption(QStringView(text)); }
int ItemList::findText2(const QString &text) const { return findText2(QStringView(text)); }
int ItemList::findCaption(QStringView text) const { return d->find(d->captionIndex(), text); }
int ItemList::findText2(QStringView text) const { return d->find(d->byText2, text); }

ItemList::Text2Key ItemList::text2Key(QStringView text) const
{
    return {text, textHash(text, d->key)};
}

int ItemList::findText2(const Text2Key &key) const
{
    return d->find(d->byText2, key.m_text, key.m_hash);
}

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

namespace {

// The contents of a regular file of at most `limit` bytes. The type is checked on the opened
// descriptor, and the open never blocks, so a FIFO or a device named by the path (or by a
// symbolic link) is refused instead of hanging or filling the memory.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("Not a regular file");
        return std::nullopt;
    }
    if (st.st_size > limit) {
        error = QStringLiteral("The file is larger than %1 MiB").arg(limit / (1024 * 1024));
        return std::nullopt;
    }
    // One byte more than fstat saw, to notice a file that grew past the limit meanwhile.
    QByteArray data = file.read(qint64(st.st_size) + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    if (data.size() > limit) {
        error = QStringLiteral("The file is larger than %1 MiB").arg(limit / (1024 * 1024));
        return std::nullopt;
    }
    return data;
}

} // namespace

QString ItemList::fileError() const { return d->fileError; }

bool ItemList::load(const QString &path)
{
    const std::optional<QByteArray> data = readRegularFile(path, MaxFileSize, d->fileError);
    if (!data)
        return false;
    QList<ListItem> items = ListFileFormat::parse(*data);

    const bool hadCurrent = d->current != -1;
    beginResetModel();
    d->resetContents();
    d->current = -1;
    for (ListItem &item : items)
        d->place(d->size(), std::move(item));
    endResetModel();
    if (hadCurrent)
        Q_EMIT currentIndexChanged(-1);
    return true;
}

int ItemList::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return d->pendingFrom < 0 ? count() : d->pendingFrom;
}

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

} // namespace tunetrawl
