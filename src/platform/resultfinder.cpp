#include "platform/resultfinder.h"

#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/settingsstore.h"

namespace tunetrawl {

namespace {

// What the tree shows of a caption: a leading status marker (code 3 and a digit) is not
// shown, so it must not match either.
QStringView shownText(const QString &caption)
{
    if (caption.size() >= 2 && caption.at(0) == QChar(3))
        return QStringView(caption).sliced(2);
    return caption;
}

} // namespace

ResultFinder::ResultFinder(ItemList &tree, MainView &view, SettingsStore &store)
    : m_tree(tree), m_view(view), m_store(store)
{
}

void ResultFinder::setLastFindText(const QString &text)
{
    m_lastFind = text;
    m_store.save("LastFind", text);
}

ResultFinder::Outcome ResultFinder::findText(const QString &text, bool findAll)
{
    if (text.isEmpty())
        return {};
    if (findAll) {
        m_position = 0;
        m_tree.clearSelection();
    }

    const bool wasBusy = m_view.busyCursor();
    m_view.setBusyCursor(true);
    bool found = false;
    // A hidden tree (a search is filling it) has no lines to match.
    if (m_view.treeVisible()) {
        const QString wanted = text.toUpper();
        const int last = m_tree.count() - 1;
        for (int i = std::max(m_position, 0); i <= last; ++i) {
            if (!shownText(m_tree.item(i).caption).toString().toUpper().contains(wanted))
                continue;
            m_tree.setSelected(i, true);
            m_position = i + 1;
            found = true;
            if (!findAll)
                break;
        }
    }
    m_view.setBusyCursor(wasBusy);

    if (!found) {
        m_position = 0;
        return {false, QStringLiteral("Search String Not Found.")};
    }
    return {true, {}};
}

} // namespace tunetrawl
