#include "ui/layoutrule.h"

#include <algorithm>

namespace tunetrawl {

namespace {

constexpr double kTabLeft = 120, kTabTop = 100, kTabBottomGap = 60;
// The tab contents were drawn for a tab bar of at most this height; a taller bar pushes
// them down rather than under it.
constexpr double kDesignTabBar = 420;

constexpr double kFrameAddressLeft = 240, kFrameAddressTop = 660, kFrameAddressHeight = 1095;
constexpr double kFrameADTop = 480, kFrameADWidth = 1935, kFrameADHeight = 1335;
constexpr double kFrameGap = 60;
constexpr double kFrameElementsLeft = 120;
constexpr double kFrameSitesLeft = 120;
// Room kept below the two small frames, inside the tab strip.
constexpr double kRowBottomGap = 85;

constexpr double kTreeLeft = 120, kTreeTop = 240;
constexpr double kPicWebLeft = 120, kPicWebSize = 480;
constexpr double kSiteHeight = 285;
// Thin enough to stay clear of the web picture above it.
constexpr double kProgBarHeight = 195;
constexpr double kClickLeft = 200, kClickHeight = 420;

// Inside frameAddress: the search box column, the button column, the view options
// column; the example text runs below all three.
constexpr double kInnerLeft = 120, kInnerRight = 90;
constexpr double kComboWidth = 2600, kComboMinWidth = 1200;
constexpr double kColumnGap = 160, kButtonSize = 540, kOptionGap = 180;
constexpr double kSearchLabelTop = 45, kSearchLabelHeight = 345;
constexpr double kComboTop = 390, kComboHeight = 360;
constexpr double kButtonTop = 90, kButtonHeight = 450, kDoHeight = 240;
constexpr double kOptionTop = 120, kOptionHeight = 300, kOptionStep = 330;
constexpr double kExampleTop = 780, kExampleHeight = 255;

double nonNegative(double v) { return std::max(0.0, v); }

QRectF rect(double left, double top, double width, double height)
{
    return QRectF(left, top, nonNegative(width), nonNegative(height));
}

} // namespace

QRectF LayoutRule::placeWindow(QRectF outer, WindowState state, const QRectF &screen)
{
    if (state == WindowState::Minimized)
        return outer;
    if (state == WindowState::Normal) {
        double left = outer.left() - screen.left(), top = outer.top() - screen.top();
        if (left < 100)
            left = 100;
        if (top < 100)
            top = 100;
        if (top >= screen.height() - 100)
            top = 100;
        if (left >= screen.width() - 100)
            left = 100;
        outer.moveTo(screen.left() + left, screen.top() + top);
    }
    outer.setWidth(std::max(outer.width(), kMinWidth));
    outer.setHeight(std::max(outer.height(), kMinHeight));
    return outer;
}

LayoutRule::Layout LayoutRule::arrange(const Measures &m)
{
    Layout l;
    const double width = std::max(m.windowWidth, kMinWidth);
    const double tabW = width - 300;
    const double tabH = nonNegative(m.roomHeight - kTabTop - kTabBottomGap);
    l.tabStrip = rect(kTabLeft, kTabTop, tabW, tabH);
    l.panel1Width = width * 0.65;

    // Positions below are taken from the tab strip's top and moved under the tab bar
    // at the end.
    const double push = std::max(0.0, m.tabBarHeight - kDesignTabBar);

    l.frameAD = rect(tabW - kFrameADWidth - 100, kFrameADTop + push, kFrameADWidth, kFrameADHeight);
    // The search frame ends where the retailer frame begins: drawn under it, its border
    // would cut through the panels.
    const double faW = std::min(tabW - 1000, l.frameAD.left() - kFrameGap - kFrameAddressLeft);
    l.frameAddress = rect(kFrameAddressLeft, kFrameAddressTop + push, faW, kFrameAddressHeight);

    // Below both frames at the top, whichever reaches lower.
    const double feTop = std::max(l.frameAddress.bottom(), l.frameAD.bottom() + 30);
    const double feW = tabW - 250, feH = tabH * 0.5;
    l.frameElements = rect(kFrameElementsLeft, feTop, feW, feH);
    l.lstTree = rect(kTreeLeft, kTreeTop, feW - 250, 0);

    const double fsTop = feTop + feH + 50, fsW = tabW * 0.4;
    const double rowH = nonNegative(tabH - fsTop - kRowBottomGap);
    l.frameSites = rect(kFrameSitesLeft, fsTop, fsW, rowH);
    l.lstSites = rect(100, 200, fsW - 200, rowH - 300);
    const double ffW = tabW - fsW - 280;
    l.frameFiles = rect(l.frameSites.left() + fsW + 10, fsTop, ffW, rowH);
    l.lstFiles = rect(100, 200, ffW - 200, rowH - 300);

    const double picTop = feH - kPicWebSize - 250;
    l.picWeb = rect(kPicWebLeft, picTop, kPicWebSize, kPicWebSize);
    l.lstTree.setHeight(nonNegative(picTop - 300));
    l.lblSite = rect(kPicWebLeft + kPicWebSize + 100, picTop + 120, tabW - kPicWebSize - 600, kSiteHeight);
    l.progBar = rect(100, feH - kProgBarHeight - 50, feW - 200, kProgBarHeight);
    l.lblClick = rect(kClickLeft, feH / 2 - kClickHeight / 2, feW - 400, kClickHeight);

    for (QRectF *frame : {&l.frameAD, &l.frameAddress, &l.frameElements, &l.frameSites, &l.frameFiles})
        frame->translate(0, -m.tabBarHeight);

    // Inside the search frame the search box gives way first when room is short.
    const double optW = m.viewOptionWidth;
    const double comboW = std::clamp(faW - kInnerLeft - kColumnGap - kButtonSize - kOptionGap - optW - kInnerRight,
                                     kComboMinWidth, kComboWidth);
    l.lblSearch = rect(kInnerLeft, kSearchLabelTop, comboW, kSearchLabelHeight);
    l.comboSearch = rect(kInnerLeft, kComboTop, comboW, kComboHeight);
    const double buttonLeft = kInnerLeft + comboW + kColumnGap;
    l.searchButton = rect(buttonLeft, kButtonTop, kButtonSize, kButtonHeight);
    l.lblDo = rect(buttonLeft - 120, kButtonTop + kButtonHeight, kButtonSize + 240, kDoHeight);
    const double optLeft = buttonLeft + kButtonSize + kOptionGap;
    l.optFiles = rect(optLeft, kOptionTop, optW, kOptionHeight);
    l.optWeb = rect(optLeft, kOptionTop + kOptionStep, optW, kOptionHeight);
    l.lblExample = rect(kInnerLeft, kExampleTop, faW - kInnerLeft - kInnerRight, kExampleHeight);

    // Inside the retailer frame: the heading, then the two panels side by side.
    l.label1 = rect(60, 75, kFrameADWidth - 120, 270);
    const double panelTop = 375, panelW = (kFrameADWidth - 180 - 60) / 2;
    l.picture1 = rect(90, panelTop, panelW, kFrameADHeight - panelTop - 90);
    l.picture3 = rect(90 + panelW + 60, panelTop, panelW, kFrameADHeight - panelTop - 90);
    return l;
}

} // namespace tunetrawl
