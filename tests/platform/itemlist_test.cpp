#include "platform/itemlist.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace tunetrawl;

namespace {

// Collects what QAbstractItemModelTester complains about, for the duration of a test.
class ModelWarnings final
{
public:
    ModelWarnings() { s_current = this; m_previous = qInstallMessageHandler(&handler); }
    ~ModelWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList messages;

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && context.category && QByteArray(context.category) == "qt.modeltest")
            s_current->messages << text;
    }
    static inline ModelWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

QStringList captions(const ItemList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.caption(i);
    return out;
}

} // namespace

TEST(ItemList, InsertPlacesItemsAndOutOfRangeAccessIsHarmless)
{
    ItemList list;
    EXPECT_EQ(list.insert(5, QStringLiteral("c")), 0); // past the end appends
    EXPECT_EQ(list.insert(-1, QStringLiteral("d"), QStringLiteral("d2"), -7, 4), 1);
    EXPECT_EQ(list.insert(0, QStringLiteral("a")), 0);
    EXPECT_EQ(list.insert(1, QStringLiteral("b")), 1);
    EXPECT_EQ(list.append(QStringLiteral("e")), 4);
    EXPECT_EQ(captions(list), (QStringList{"a", "b", "c", "d", "e"}));

    EXPECT_EQ(list.text2(3), QStringLiteral("d2"));
    EXPECT_EQ(list.number(3), -7);
    EXPECT_EQ(list.icon(3), 4);
    EXPECT_EQ(list.icon(0), -1);
    EXPECT_EQ(list.number(0), 0);

    for (int bad : {-1, 5, 1000}) {
        EXPECT_EQ(list.caption(bad), QString());
        EXPECT_EQ(list.text2(bad), QString());
        EXPECT_EQ(list.number(bad), 0);
        EXPECT_EQ(list.icon(bad), -1);
        EXPECT_FALSE(list.isSelected(bad));
        EXPECT_FALSE(list.remove(bad));
        list.setCaption(bad, QStringLiteral("x"));
        list.setText2(bad, QStringLiteral("x"));
        list.setNumber(bad, 9);
        list.setIcon(bad, 9);
        list.setSelected(bad, true);
    }
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_EQ(list.findCaption(QStringLiteral("x")), -1);

    list.setNumber(0, std::numeric_limits<qint32>::min());
    list.setIcon(0, 16);
    EXPECT_EQ(list.number(0), std::numeric_limits<qint32>::min());
    EXPECT_EQ(list.icon(0), 16);

    EXPECT_TRUE(list.remove(2));
    EXPECT_EQ(captions(list), (QStringList{"a", "b", "d", "e"}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(ItemList, SelectionIsCountedThroughEveryChange)
{
    ItemList list;
    for (const char *c : {"a", "b", "c", "d"})
        list.append(QString::fromLatin1(c));
    list.setSelected(1, true);
    list.setSelected(1, true);
    list.setSelected(3, true);
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_FALSE(list.isSelected(2));

    list.remove(1);
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_TRUE(list.isSelected(2)); // "d" moved up
    list.insert(0, QStringLiteral("new"));
    EXPECT_FALSE(list.isSelected(0));

    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.isSelected(i));
    list.clearSelection();
    EXPECT_EQ(list.selectedCount(), 0);
    list.selectAll();
    list.clear();
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST(ItemList, CurrentIndexFollowsItsItem)
{
    ItemList list;
    QSignalSpy changed(&list, &ItemList::currentIndexChanged);
    EXPECT_EQ(list.currentIndex(), -1);
    for (const char *c : {"a", "b", "c", "d"})
        list.append(QString::fromLatin1(c));

    list.setCurrentIndex(2);
    list.setCurrentIndex(7);  // out of range: ignored
    list.setCurrentIndex(-2); // likewise
    EXPECT_EQ(list.currentIndex(), 2);

    list.insert(0, QStringLiteral("front"));
    EXPECT_EQ(list.currentIndex(), 3);
    EXPECT_EQ(list.caption(list.currentIndex()), QStringLiteral("c"));
    list.append(QStringLiteral("tail"));
    list.remove(0);
    EXPECT_EQ(list.caption(list.currentIndex()), QStringLiteral("c"));
    list.remove(list.currentIndex());
    EXPECT_EQ(list.currentIndex(), -1);

    list.setCurrentIndex(0);
    list.clear();
    EXPECT_EQ(list.currentIndex(), -1);

    QList<int> seen;
    for (const auto &args : changed)
        seen << args.at(0).toInt();
    EXPECT_EQ(seen, (QList<int>{2, 3, 2, -1, 0, -1}));
}

TEST(ItemList, DisplaySwitchesStartOnAndSignalOnlyChanges)
{
    ItemList list;
    QSignalSpy changed(&list, &ItemList::displaySwitchesChanged);
    EXPECT_TRUE(list.displaySwitch1());
    EXPECT_TRUE(list.displaySwitch2());
    list.setDisplaySwitch1(false);
    list.setDisplaySwitch1(false);
    list.setDisplaySwitch2(false);
    EXPECT_FALSE(list.displaySwitch1());
    EXPECT_FALSE(list.displaySwitch2());
    list.setDisplaySwitch1(true);
    EXPECT_TRUE(list.displaySwitch1());
    EXPECT_EQ(changed.count(), 3);
}

TEST(ItemList, FindGivesTheFirstOfSeveralEqualTexts)
{
    ItemList list;
    list.append(QStringLiteral("x"), QStringLiteral("l1"));
    list.append(QStringLiteral("dup"), QStringLiteral("same"));
    list.append(QStringLiteral("y"), QStringLiteral("l2"));
    list.append(QStringLiteral("dup"), QStringLiteral("same"));
    EXPECT_EQ(list.findCaption(QStringLiteral("dup")), 1);
    EXPECT_EQ(list.findText2(QStringLiteral("same")), 1);
    EXPECT_EQ(list.findCaption(QStringLiteral("DUP")), -1); // whole text, letter case counts
    EXPECT_EQ(list.findCaption(QStringLiteral("du")), -1);
    EXPECT_EQ(list.findCaption(QString()), -1);

    list.insert(0, QStringLiteral("dup"), QStringLiteral("same")); // a new first one in front
    EXPECT_EQ(list.findCaption(QStringLiteral("dup")), 0);
    EXPECT_EQ(list.findCaption(QStringLiteral("y")), 3);
    list.remove(0);
    list.remove(1); // the first "dup"
    EXPECT_EQ(list.findCaption(QStringLiteral("dup")), 2);
    EXPECT_EQ(list.findText2(QStringLiteral("same")), 2);

    list.setCaption(0, QStringLiteral("dup")); // renaming puts it first
    EXPECT_EQ(list.findCaption(QStringLiteral("dup")), 0);
    EXPECT_EQ(list.findCaption(QStringLiteral("x")), -1);
    list.setText2(2, QStringLiteral("other"));
    EXPECT_EQ(list.findText2(QStringLiteral("same")), -1);
    EXPECT_EQ(list.findText2(QStringLiteral("other")), 2);
    list.append(QString(), QString());
    EXPECT_EQ(list.findText2(QString()), 3); // empty texts are found like any other

    list.clear();
    EXPECT_EQ(list.findCaption(QStringLiteral("dup")), -1);
}

TEST(ItemList, AppendSharingReusesARecentEqualCaption)
{
    ItemList list;
    const QString download = QStringLiteral("Download");
    list.append(download, QStringLiteral("a"));
    list.append(QStringLiteral("Get it"), QStringLiteral("b"));
    const std::u16string cut = u" Download"; // a caption cut on the stack, as the results tree does
    list.appendSharing(QStringView(cut).sliced(1), QStringLiteral("c"), 7, 3);
    list.appendSharing(u"Get it", QStringLiteral("d"), 0, -1);
    list.appendSharing(u"Mirror", QStringLiteral("e"), 0, -1);

    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.caption(2), download);
    EXPECT_EQ(list.text2(2), u"c");
    EXPECT_EQ(list.number(2), 7);
    EXPECT_EQ(list.icon(2), 3);
    EXPECT_EQ(list.item(2).caption.constData(), list.item(0).caption.constData()) << "shares the copy";
    EXPECT_EQ(list.item(3).caption.constData(), list.item(1).caption.constData());
    EXPECT_EQ(list.caption(4), u"Mirror");
    // Beyond the last few items a caption is copied anew, still equal.
    for (int i = 0; i < 4; ++i)
        list.append(QStringLiteral("other %1").arg(i));
    list.appendSharing(u"Download", QStringLiteral("f"), 0, -1);
    EXPECT_EQ(list.caption(9), download);
    EXPECT_EQ(list.findText2(QStringLiteral("f")), 9);
}

// Random operations against a plain vector with linear search: every lookup and every field
// must agree. Few distinct texts so that long runs of duplicates occur.
TEST(ItemList, AgreesWithAPlainListUnderRandomOperations)
{
    struct Ref
    {
        QString caption, text2;
        qint32 number;
    };
    std::vector<Ref> ref;
    ItemList list;
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    auto text = [&](int distinct) { return QStringLiteral("t%1").arg(pick(distinct)); };
    auto refFind = [&](bool byCaption, const QString &t) {
        for (size_t i = 0; i < ref.size(); ++i)
            if ((byCaption ? ref[i].caption : ref[i].text2) == t)
                return int(i);
        return -1;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("random.lst"));

    for (int step = 0; step < 30000; ++step) {
        const int distinct = step % 3000 < 1500 ? 40 : 3;
        const int n = int(ref.size());
        const int op = pick(100);
        if (op < 45 || n == 0) {
            // append, insert before the last item (the results tree does this), or anywhere
            const int kind = pick(3);
            int pos = kind == 0 ? -1 : kind == 1 ? std::max(0, n - 1) : pick(n + 1);
            Ref r{text(distinct), text(distinct), qint32(step)};
            const int at = list.insert(pos, r.caption, r.text2, r.number);
            if (pos < 0)
                pos = n;
            ASSERT_EQ(at, pos);
            ref.insert(ref.begin() + pos, r);
        } else if (op < 75) {
            const int kind = pick(3);
            const int i = kind == 0 ? 0 : kind == 1 ? n - 1 : pick(n);
            ASSERT_TRUE(list.remove(i));
            ref.erase(ref.begin() + i);
        } else if (op < 86) {
            const int i = pick(n);
            ref[size_t(i)].caption = text(distinct);
            list.setCaption(i, ref[size_t(i)].caption);
        } else if (op < 97) {
            const int i = pick(n);
            ref[size_t(i)].text2 = text(distinct);
            list.setText2(i, ref[size_t(i)].text2);
        } else if (op < 99) {
            if (pick(4) == 0) { // every save syncs to disk: keep them few
                ASSERT_TRUE(list.save(file));
                ASSERT_TRUE(list.load(file));
            }
        } else if (pick(20) == 0) {
            list.clear();
            ref.clear();
        }
        ASSERT_EQ(list.count(), int(ref.size()));
        for (int probe = 0; probe < 3; ++probe) {
            const QString t = text(distinct);
            ASSERT_EQ(list.findCaption(t), refFind(true, t)) << "step " << step;
            ASSERT_EQ(list.findText2(t), refFind(false, t)) << "step " << step;
        }
    }
    for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(list.caption(int(i)), ref[i].caption);
        ASSERT_EQ(list.text2(int(i)), ref[i].text2);
        ASSERT_EQ(list.number(int(i)), ref[i].number);
    }
}

TEST(ItemList, ModelSignalsMatchEveryChange)
{
    ItemList list;
    ModelWarnings warnings;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    list.append(QStringLiteral("a"), QStringLiteral("la"), 1, 3);
    list.append(QStringLiteral("c"));
    list.insert(1, QStringLiteral("b"));
    ASSERT_EQ(inserted.count(), 3);
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(2).at(2).toInt(), 1);

    const QModelIndex first = list.index(0);
    EXPECT_EQ(list.data(first, Qt::DisplayRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(list.data(first, ItemList::Text2Role).toString(), QStringLiteral("la"));
    EXPECT_EQ(list.data(first, ItemList::NumberRole).toInt(), 1);
    EXPECT_EQ(list.data(first, ItemList::IconIndexRole).toInt(), 3);
    EXPECT_EQ(list.data(first, ItemList::SelectedRole).toBool(), false);
    EXPECT_FALSE(list.data(list.index(0, 0).sibling(5, 0)).isValid());

    struct Change
    {
        std::function<void()> act;
        int row;
        int role;
    };
    const std::vector<Change> changes = {
        {[&] { list.setCaption(2, QStringLiteral("C")); }, 2, Qt::DisplayRole},
        {[&] { list.setText2(2, QStringLiteral("lc")); }, 2, ItemList::Text2Role},
        {[&] { list.setNumber(1, 18); }, 1, ItemList::NumberRole},
        {[&] { list.setIcon(1, 16); }, 1, ItemList::IconIndexRole},
        {[&] { list.setSelected(0, true); }, 0, ItemList::SelectedRole},
        {[&] { list.setData(list.index(1), QStringLiteral("B"), Qt::EditRole); }, 1, Qt::DisplayRole},
    };
    for (const auto &c : changes) {
        changed.clear();
        c.act();
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), c.row);
        EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), c.row);
        EXPECT_TRUE(changed.at(0).at(2).value<QList<int>>().contains(c.role));
    }
    EXPECT_EQ(list.caption(1), QStringLiteral("B"));

    changed.clear();
    list.setNumber(1, 18); // unchanged values stay quiet
    list.setCaption(2, QStringLiteral("C"));
    EXPECT_EQ(changed.count(), 0);
    list.selectAll();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);

    list.remove(0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.lst"));
    ASSERT_TRUE(list.save(path));
    ASSERT_TRUE(list.load(path));
    list.clear();
    EXPECT_EQ(reset.count(), 2);
    EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Every rowsInserted as (first, last).
QList<std::pair<int, int>> insertions(const QSignalSpy &spy)
{
    QList<std::pair<int, int>> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(1).toInt(), args.at(2).toInt()});
    return out;
}

} // namespace

TEST(ItemList, AppendsInABatchReachTheViewsAsOneInsertion)
{
    ItemList list;
    list.append(QStringLiteral("old"));
    ModelWarnings warnings;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    {
        const ItemList::Batch outer(list);
        {
            const ItemList::Batch inner(list); // batches nest: only the outer one ends it
            for (int i = 0; i < 100; ++i)
                list.append(QStringLiteral("n%1").arg(i), QStringLiteral("l%1").arg(i));
        }
        list.setNumber(50, 7); // rows the views do not know yet change quietly
        EXPECT_EQ(inserted.count(), 0);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(list.count(), 101);
        EXPECT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.findText2(QStringLiteral("l99")), 100);
    }
    EXPECT_EQ(insertions(inserted), (QList<std::pair<int, int>>{{1, 100}}));
    EXPECT_EQ(list.rowCount(), 101);
    EXPECT_EQ(list.data(list.index(50), ItemList::NumberRole).toInt(), 7);

    // Anything but an append tells the views of the pending rows first.
    const std::vector<std::pair<const char *, std::function<void()>>> others = {
        {"insert", [&] { list.insert(0, QStringLiteral("front")); }},
        {"remove", [&] { list.remove(0); }},
        {"select", [&] { list.setSelected(list.count() - 1, true); }},
        {"current", [&] { list.setCurrentIndex(list.count() - 1); }},
        {"select all", [&] { list.selectAll(); }},
    };
    for (const auto &[what, act] : others) {
        SCOPED_TRACE(what);
        inserted.clear();
        const ItemList::Batch batch(list);
        const int from = list.count();
        list.append(QStringLiteral("a"));
        list.append(QStringLiteral("b"));
        act();
        ASSERT_GE(inserted.count(), 1);
        EXPECT_EQ(inserted.first().at(1).toInt(), from);
        EXPECT_EQ(list.rowCount(), list.count());
    }

    inserted.clear();
    {
        const ItemList::Batch batch(list);
        list.append(QStringLiteral("gone"));
        list.clear(); // a reset drops what was pending
    }
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join(QLatin1Char('\n')).toStdString();
}
