#pragma once

#include "platform/itemlist.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tunetrawl {

// ItemList's lookup of items by caption or by second text.

// Secret per list: texts come from web pages, and a fixed hash would let a page choose
// links that all collide and make every lookup linear.
struct TextHashKey
{
    quint64 k0;
    quint64 k1;
};

namespace TextHashDetail {

inline quint64 fold(quint64 a, quint64 b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return quint64(r) ^ quint64(r >> 64);
}

inline quint64 load64(const uchar *p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline quint64 load32(const uchar *p)
{
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace TextHashDetail

// A multiply-fold hash over 16 bytes a step (two steps side by side for texts longer
// than 16 characters), the key mixed into every step. Qt's string hash costs several
// times more here, and the results tree hashes one or two texts for every file it adds.
inline quint64 textHash(QStringView text, const TextHashKey &key)
{
    using namespace TextHashDetail;
    const auto *p = reinterpret_cast<const uchar *>(text.utf16());
    size_t n = size_t(text.size()) * sizeof(char16_t);
    quint64 h = key.k0 ^ n;
    if (n > 32) {
        // Two lanes of 16 bytes: their multiplies overlap, so a link waits for half as
        // long a chain of them.
        quint64 g = key.k1 ^ n;
        for (; n > 32; n -= 32, p += 32) {
            h = fold(load64(p) ^ key.k1, load64(p + 8) ^ h);
            g = fold(load64(p + 16) ^ key.k0, load64(p + 24) ^ g);
        }
        // The last 1 to 32 bytes as the text's last 32, which may overlap bytes hashed.
        p += n;
        h = fold(load64(p - 32) ^ key.k1, load64(p - 24) ^ h);
        g = fold(load64(p - 16) ^ key.k0, load64(p - 8) ^ g);
        return fold(h ^ key.k1, g ^ 0x9e3779b97f4a7c15ULL);
    }
    for (; n > 16; n -= 16, p += 16)
        h = fold(load64(p) ^ key.k1, load64(p + 8) ^ h);
    // The last 2 to 16 bytes as two words that may overlap.
    quint64 a = 0;
    quint64 b = 0;
    if (n >= 8) {
        a = load64(p);
        b = load64(p + n - 8);
    } else if (n >= 4) {
        a = load32(p);
        b = load32(p + n - 4);
    } else if (n == 2) {
        a = quint64(p[0]) | quint64(p[1]) << 8;
    }
    return fold(fold(a ^ key.k1, b ^ h), key.k0 ^ 0x9e3779b97f4a7c15ULL);
}

// Text -> the nodes holding that text, in list order, so that the front is the first
// match; inserting or removing other items never changes their relative order. Open
// addressing with linear probing; the key text is read from the group's front node, so
// the index holds no copies of the texts. `Node` has `ListItem item` and `int pos` (its
// list index, exact after the caller's renumbering).
template <class Node>
class TextIndex final
{
public:
    explicit TextIndex(QString ListItem::*field) : m_field(field) {}
    ~TextIndex() { clear(); }
    TextIndex(const TextIndex &) = delete;
    TextIndex &operator=(const TextIndex &) = delete;

    void clear()
    {
        for (Group &g : m_slots)
            if (g.isMany())
                delete g.many();
        std::vector<Group>().swap(m_slots);
        std::vector<quint8>().swap(m_tags);
        m_used = 0;
    }

    Node *first(QStringView text, quint64 hash) const
    {
        const Group *g = find(text, hash);
        return g ? g->front() : nullptr;
    }

    // `node` already sits at its position in the list. `renumber` makes every node's
    // position exact; it is needed only when the node joins others in the middle.
    template <class Renumber>
    void add(Node *node, quint64 hash, bool isLast, Renumber renumber)
    {
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            grow();
        const QStringView text(node->item.*m_field);
        const quint8 tag = tagOf(hash);
        size_t i = hash & mask();
        for (; m_tags[i] != 0; i = (i + 1) & mask()) {
            if (m_tags[i] == tag && matches(m_slots[i], text, hash))
                break;
        }
        Group &g = m_slots[i];
        if (m_tags[i] == 0) {
            // Written without being read: a new text costs no wait for the slot's line.
            m_tags[i] = tag;
            g.hash = hash;
            g.setLone(node);
            ++m_used;
            return;
        }
        // Equal texts share one copy: captions repeat by the thousand.
        if (!text.isEmpty())
            node->item.*m_field = g.front()->item.*m_field;
        if (!g.isMany())
            g.setMany(new std::vector<Node *>(1, g.lone()));
        std::vector<Node *> &nodes = *g.many();
        if (isLast) {
            nodes.push_back(node);
            return;
        }
        renumber();
        const auto at = std::upper_bound(nodes.begin(), nodes.end(), node->pos,
                                         [](int pos, const Node *n) { return pos < n->pos; });
        nodes.insert(at, node);
    }

    // `hash` is the one `node` was added with; its text must be unchanged since.
    template <class Renumber>
    void remove(Node *node, quint64 hash, Renumber renumber)
    {
        Group *g = find(QStringView(node->item.*m_field), hash);
        if (!g)
            return;
        if (!g->isMany()) {
            if (g->lone() == node)
                g->bits = 0;
        } else {
            std::vector<Node *> &nodes = *g->many();
            if (nodes.front() == node) {
                nodes.erase(nodes.begin());
            } else if (nodes.back() == node) {
                nodes.pop_back();
            } else if (nodes.size() <= kLinearGroupLimit) {
                const auto at = std::find(nodes.begin(), nodes.end(), node);
                if (at != nodes.end())
                    nodes.erase(at);
            } else {
                renumber();
                const auto at = std::lower_bound(nodes.begin(), nodes.end(), node->pos,
                                                 [](const Node *n, int pos) { return n->pos < pos; });
                if (at != nodes.end() && *at == node)
                    nodes.erase(at);
            }
            if (nodes.empty()) {
                delete g->many();
                g->bits = 0;
            }
        }
        if (g->isEmpty())
            erase(size_t(g - m_slots.data()));
    }

private:
    // Past this many duplicates a node is located among them by binary search.
    static constexpr size_t kLinearGroupLimit = 16;

    // Beside each slot, one byte: 0 when the slot is empty, else seven bits of its hash
    // (bits the slot's position does not imply). Probes read these bytes, a table small
    // enough to stay in the cache, and touch a slot only when its byte matches, so a
    // text not in the list usually costs no read of the large slot table.
    static quint8 tagOf(quint64 hash) { return quint8(0x80 | (hash >> 57)); }

    // Sixteen bytes, so that a large table stays small in the cache. A lone node (the
    // usual case) needs no allocation; two or more are kept in an owned vector, marked
    // by the low bit of the pointer.
    struct Group
    {
        quint64 hash = 0;
        quintptr bits = 0;

        bool isEmpty() const { return bits == 0; }
        bool isMany() const { return bits & 1; }
        Node *lone() const { return reinterpret_cast<Node *>(bits); }
        std::vector<Node *> *many() const
        {
            return reinterpret_cast<std::vector<Node *> *>(bits & ~quintptr(1));
        }
        void setLone(Node *node) { bits = reinterpret_cast<quintptr>(node); }
        void setMany(std::vector<Node *> *nodes) { bits = reinterpret_cast<quintptr>(nodes) | 1; }
        Node *front() const { return isMany() ? many()->front() : lone(); }
    };

    size_t mask() const { return m_slots.size() - 1; }

    bool matches(const Group &g, QStringView text, quint64 hash) const
    {
        return g.hash == hash && QStringView(g.front()->item.*m_field) == text;
    }

    Group *find(QStringView text, quint64 hash) const
    {
        if (m_slots.empty())
            return nullptr;
        const quint8 tag = tagOf(hash);
        for (size_t i = hash & mask(); m_tags[i] != 0; i = (i + 1) & mask())
            if (m_tags[i] == tag && matches(m_slots[i], text, hash))
                return const_cast<Group *>(&m_slots[i]);
        return nullptr;
    }

    // Backward-shift deletion: no tombstones, so probe lengths never degrade.
    void erase(size_t hole)
    {
        --m_used;
        for (size_t j = (hole + 1) & mask(); m_tags[j] != 0; j = (j + 1) & mask()) {
            const size_t home = m_slots[j].hash & mask();
            // An entry may not move in front of its home slot.
            const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays)
                continue;
            m_slots[hole] = m_slots[j];
            m_tags[hole] = m_tags[j];
            hole = j;
        }
        m_slots[hole] = Group();
        m_tags[hole] = 0;
    }

    void grow()
    {
        const size_t size = std::max<size_t>(16, m_slots.size() * 2);
        const std::vector<Group> old = std::exchange(m_slots, std::vector<Group>(size));
        m_tags.assign(size, 0);
        for (const Group &g : old) {
            if (g.isEmpty())
                continue;
            size_t i = g.hash & mask();
            while (m_tags[i] != 0)
                i = (i + 1) & mask();
            m_slots[i] = g;
            m_tags[i] = tagOf(g.hash);
        }
    }

    QString ListItem::*m_field;
    std::vector<Group> m_slots; // empty or a power of two in size
    std::vector<quint8> m_tags; // one per slot
    size_t m_used = 0;
};

} // namespace tunetrawl
