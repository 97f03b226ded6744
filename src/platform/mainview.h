#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tunetrawl {

// What the logic writes and reads on the main window. The window renders it on
// every change; tests read it directly.
class MainView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainView)
public:
    enum class ViewOption { MediaFiles = 1, Websites = 2 };

    explicit MainView(QObject *parent = nullptr) : QObject(parent) {}

#define TT_VIEW_FIELD(Type, name, setter, init)                                                    \
public:                                                                                            \
    const Type &name() const { return m_##name; }                                                  \
    void setter(const Type &value)                                                                 \
    {                                                                                              \
        if (m_##name == value)                                                                     \
            return;                                                                                \
        m_##name = value;                                                                          \
        Q_EMIT changed();                                                                          \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    Type m_##name = init;

    // status bar
    TT_VIEW_FIELD(QString, panel1, setPanel1, {})
    TT_VIEW_FIELD(QString, panel2, setPanel2, {})
    // progress bar
    TT_VIEW_FIELD(double, progressMin, setProgressMin, 0)
    TT_VIEW_FIELD(double, progressMax, setProgressMax, 100)
    TT_VIEW_FIELD(double, progressValue, setProgressValue, 0)
    // frames
    TT_VIEW_FIELD(QString, elementsCaption, setElementsCaption, QStringLiteral("Search Results"))
    TT_VIEW_FIELD(QString, filesCaption, setFilesCaption, QStringLiteral("Files Downloaded (0)"))
    // site label and web picture
    TT_VIEW_FIELD(QString, siteCaption, setSiteCaption,
                  QStringLiteral("Click Here to Visit Website Location of File When Shown"))
    TT_VIEW_FIELD(bool, siteVisible, setSiteVisible, true)
    TT_VIEW_FIELD(bool, webPictureVisible, setWebPictureVisible, true)
    // search and stop buttons
    TT_VIEW_FIELD(QString, doCaption, setDoCaption, QStringLiteral("Search"))
    TT_VIEW_FIELD(bool, searchButtonVisible, setSearchButtonVisible, true)
    TT_VIEW_FIELD(bool, stopButtonVisible, setStopButtonVisible, false)
    // enabled states and pointer
    TT_VIEW_FIELD(bool, searchBoxEnabled, setSearchBoxEnabled, true)
    TT_VIEW_FIELD(bool, downloadMenuEnabled, setDownloadMenuEnabled, true)
    TT_VIEW_FIELD(bool, busyCursor, setBusyCursor, false)
    // search box and its history (in memory only)
    TT_VIEW_FIELD(QString, searchText, setSearchText, {})
    TT_VIEW_FIELD(QStringList, history, setHistory, {})
    // view option
    TT_VIEW_FIELD(ViewOption, viewOption, setViewOption, ViewOption::MediaFiles)
    // results tree: visibility and the room (twips) kept below it in its frame
    TT_VIEW_FIELD(bool, treeVisible, setTreeVisible, true)
    TT_VIEW_FIELD(int, treeReserve, setTreeReserve, 900)
    // debug window
    TT_VIEW_FIELD(bool, debugOn, setDebugOn, false)
    TT_VIEW_FIELD(QString, debugText, setDebugText, {})

#undef TT_VIEW_FIELD

public:
    // Asks the window to open the setup dialog on the given tab of its tab strip
    // (the window shows it modally before this returns).
    void requestSetup(int setupTab) { Q_EMIT setupRequested(setupTab); }
    // Asks the window to run its layout rule.
    void requestLayout() { Q_EMIT layoutRequested(); }
    // Asks the window to give the search box the focus and select its whole text.
    void requestSearchBoxFocus() { Q_EMIT searchBoxFocusRequested(); }

Q_SIGNALS:
    void changed();
    void setupRequested(int setupTab);
    void layoutRequested();
    void searchBoxFocusRequested();
};

} // namespace tunetrawl
