#pragma once

#include <QString>


namespace tunetrawl {

class ItemList;
class MainView;
class SettingsStore;

// Finds lines of the results tree by a piece of their shown text (letter case ignored)
// and selects them: all matches at once with FindAll, otherwise one match a call,
// walking forward from just after the previous one ("Find Next").
class ResultFinder final
{
    Q_DISABLE_COPY_MOVE(ResultFinder)
public:
    struct Outcome
    {
        bool found = false;
        QString message; // to show the user; empty for none
    };

    // All must outlive this object.
    ResultFinder(ItemList &tree, MainView &view, SettingsStore &store);

    // Selects the matching lines (adding to the selection; with `findAll` the selection
    // is cleared first and the walk starts at line 0). Nothing found: the message
    // "Search String Not Found." and the next walk starts at line 0. An empty text finds
    // nothing and changes nothing, without a message.
    Outcome findText(const QString &text, bool findAll);
    // "Find Next": findText() with the last find text.
    Outcome findNext(bool findAll) { return findText(m_lastFind, findAll); }

    // The find dialog's text: kept for "Find Next" and written to the setting "LastFind"
    // on every change. Empty at the start of each run.
    const QString &lastFindText() const { return m_lastFind; }
    void setLastFindText(const QString &text);

    // The line the next walk starts at.
    int findPosition() const { return m_position; }

private:
    ItemList &m_tree;
    MainView &m_view;
    SettingsStore &m_store;
    QString m_lastFind;
    int m_position = 0;
};

} // namespace tunetrawl
