#pragma once

#include <QRectF>

namespace tunetrawl {

// Where the main window and the elements of its search tab go for a given window size.
// Pure: every length is in twips, the window applies the result in pixels.
class LayoutRule final
{
public:
    static constexpr double kMinWidth = 8000;
    static constexpr double kMinHeight = 7000;

    enum class WindowState { Normal, Minimized, Maximized };

    // The outer rectangle the window takes: a normal window comes back onto its screen
    // (left and top at 100 when off the left/top edge or within 100 of the right/bottom
    // edge); any window grows to the minimum size. A minimized window stays as it is.
    static QRectF placeWindow(QRectF outer, WindowState state, const QRectF &screen);

    struct Measures
    {
        double windowWidth = kMinWidth; // outer width, after placeWindow
        // The room between the menu bar and the status bar. Desktops differ in the height
        // of title and menu bars, so the tab strip fills the room it really has instead
        // of assuming a fixed height for them.
        double roomHeight = kMinHeight - 1220;
        double tabBarHeight = 375;
        // What the wider of the two view options needs (indicator and text).
        double viewOptionWidth = 1800;
    };

    // Tab 0's elements; frames relative to the page under the tab bar, everything else
    // relative to its frame.
    struct Layout
    {
        QRectF tabStrip; // relative to the room
        double panel1Width = 0;

        QRectF frameAddress, frameElements, frameAD, frameSites, frameFiles;
        // inside frameAddress
        QRectF lblSearch, comboSearch, lblExample, searchButton, lblDo, optFiles, optWeb;
        // inside frameElements
        QRectF lstTree, lblClick, progBar, picWeb, lblSite;
        // inside frameSites, frameFiles
        QRectF lstSites, lstFiles;
        // inside frameAD
        QRectF label1, picture1, picture3;
    };

    static Layout arrange(const Measures &m);
};

} // namespace tunetrawl
