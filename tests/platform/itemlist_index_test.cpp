#include "platform/itemlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tunetrawl;

// Many distinct texts, so that the lookup table grows several times and entries are
// removed from the middle of long probe runs; every lookup must still give the right index.
TEST(ItemListIndex, LookupsStayExactWhileManyDistinctTextsComeAndGo)
{
    ItemList list;
    std::vector<QString> texts;
    for (int i = 0; i < 6000; ++i)
        texts.push_back(QStringLiteral("http://host%1.example/dir/track %2.mp3").arg(i % 13).arg(i));
    for (const QString &t : texts)
        list.append(t.right(9), t);

    std::mt19937 rng(7);
    std::vector<QString> order = texts;
    std::shuffle(order.begin(), order.end(), rng);
    // Remove two thirds in random order; the rest keeps its list order.
    std::vector<QString> kept;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k % 3 == 0)
            continue;
        const int at = list.findText2(order[k]);
        ASSERT_GE(at, 0) << k;
        ASSERT_EQ(list.text2(at), order[k]);
        ASSERT_TRUE(list.remove(at));
        ASSERT_EQ(list.findText2(order[k]), -1);
    }
    for (const QString &t : texts)
        if (list.findText2(t) >= 0)
            kept.push_back(t);
    ASSERT_EQ(int(kept.size()), list.count());
    for (int i = 0; i < list.count(); ++i) {
        ASSERT_EQ(list.findText2(kept[size_t(i)]), i);
        ASSERT_EQ(list.findCaption(kept[size_t(i)].right(9)), i);
    }

    // Back in at the front: every index shifts, and the first of equal texts is the new one.
    for (const QString &t : kept)
        list.insert(0, t.right(9), t);
    for (int i = 0; i < int(kept.size()); ++i)
        ASSERT_EQ(list.findText2(kept[kept.size() - 1 - size_t(i)]), i);
    ASSERT_EQ(list.findText2(QStringView(kept.front()).first(10)), -1);
}

TEST(ItemListIndex, TextsDifferingOnlyInLengthOrLastCharacterAreDistinct)
{
    // The hash reads a text's tail in words that may overlap; these must not be confused.
    ItemList list;
    QStringList texts;
    QString t;
    for (int n = 0; n < 40; ++n) {
        texts << t << t + QChar(u'\0') << t + QChar(u'x');
        t += QChar(char16_t(u'a' + n % 26));
    }
    texts.removeDuplicates();
    for (const QString &s : std::as_const(texts))
        list.append(QString(), s);
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(list.findText2(texts.at(i)), i) << i;
}

// The caption lookup may be built only when first asked for; whether the list changed
// before or after that, with repeated captions, it must name the first match.
TEST(ItemListIndex, CaptionLookupsMatchAScanWhateverChangedBeforeTheFirst)
{
    ItemList list;
    std::mt19937 rng(11);
    const auto caption = [&] { return QStringLiteral("Download %1").arg(rng() % 7); };
    const auto change = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            const int n = list.count();
            switch (rng() % 4) {
            case 0: list.append(caption()); break;
            case 1: list.insert(n ? int(rng() % unsigned(n)) : 0, caption()); break;
            case 2: list.remove(n ? int(rng() % unsigned(n)) : 0); break;
            default: list.setCaption(n ? int(rng() % unsigned(n)) : 0, caption()); break;
            }
        }
    };
    const auto expectFirstMatches = [&] {
        for (unsigned k = 0; k < 8; ++k) {
            const QString text = QStringLiteral("Download %1").arg(k);
            int first = -1;
            for (int i = 0; i < list.count() && first < 0; ++i)
                if (list.caption(i) == text)
                    first = i;
            ASSERT_EQ(list.findCaption(text), first) << k;
        }
    };
    change(400);
    expectFirstMatches();
    change(400);
    expectFirstMatches();
    list.clear();
    change(50);
    expectFirstMatches();
}

// A text looked up and then appended with its lookup key is hashed once; the index must
// treat it exactly like a text appended without one, through growth and removals.
TEST(ItemListIndex, TextsAppendedWithTheirLookupKeyAreFoundAndRemovedLikeOthers)
{
    ItemList list;
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(
            QStringLiteral("http://host%1.example/a/long/path/track %2.mp3").arg(i % 7).arg(i));
    for (size_t i = 0; i < texts.size(); ++i) {
        const ItemList::Text2Key key = list.text2Key(texts[i]);
        ASSERT_EQ(list.findText2(key), -1);
        list.appendSharing(u"Download", texts[i], 0, 1, i % 2 ? &key : nullptr);
        ASSERT_EQ(list.findText2(key), int(i));
    }
    for (size_t i = 0; i < texts.size(); i += 3)
        ASSERT_TRUE(list.remove(list.findText2(texts[i])));
    int expected = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int at = list.findText2(list.text2Key(texts[i]));
        ASSERT_EQ(at, i % 3 ? expected++ : -1) << i;
    }
}
