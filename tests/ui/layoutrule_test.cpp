#include "ui/layoutrule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tunetrawl;

namespace {

using Named = std::pair<const char *, QRectF>;

// Every element lies inside its container and no two of them share a point.
void expectApartInside(const std::vector<Named> &elements, const QRectF &container)
{
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto &[name, r] = elements[i];
        SCOPED_TRACE(name);
        EXPECT_GT(r.width(), 0);
        EXPECT_GT(r.height(), 0);
        EXPECT_TRUE(container.contains(r)) << r.left() << "," << r.top() << " " << r.width() << "x" << r.height();
        for (size_t j = i + 1; j < elements.size(); ++j)
            EXPECT_FALSE(r.intersects(elements[j].second)) << "overlaps " << elements[j].first;
    }
}

QRectF inner(const QRectF &frame) { return QRectF(QPointF(0, 0), frame.size()); }

void expectNothingOverlaps(const LayoutRule::Layout &l, const LayoutRule::Measures &m)
{
    const QRectF page(0, 0, l.tabStrip.width(), l.tabStrip.height() - m.tabBarHeight);
    {
        SCOPED_TRACE("frames on the page");
        expectApartInside({{"frameAddress", l.frameAddress}, {"frameElements", l.frameElements},
                           {"frameAD", l.frameAD}, {"frameSites", l.frameSites},
                           {"frameFiles", l.frameFiles}},
                          page);
    }
    {
        SCOPED_TRACE("search frame");
        expectApartInside({{"lblSearch", l.lblSearch}, {"comboSearch", l.comboSearch},
                           {"lblExample", l.lblExample}, {"cmdSearch", l.searchButton},
                           {"lblDo", l.lblDo}, {"optFiles", l.optFiles}, {"optWeb", l.optWeb}},
                          inner(l.frameAddress));
        EXPECT_GE(l.optWeb.width(), m.viewOptionWidth);
    }
    {
        // lblClick lies under the tree on purpose: it shows while the tree is hidden.
        SCOPED_TRACE("results frame");
        expectApartInside({{"lstTree", l.lstTree}, {"picWeb", l.picWeb}, {"lblSite", l.lblSite},
                           {"progBar", l.progBar}},
                          inner(l.frameElements));
        expectApartInside({{"lblClick", l.lblClick}}, inner(l.frameElements));
    }
    expectApartInside({{"lstSites", l.lstSites}}, inner(l.frameSites));
    expectApartInside({{"lstFiles", l.lstFiles}}, inner(l.frameFiles));
    {
        SCOPED_TRACE("retailer frame");
        expectApartInside({{"Label1", l.label1}, {"Picture1", l.picture1}, {"Picture3", l.picture3}},
                          inner(l.frameAD));
    }
}

// Desktop chrome as under a window manager: title, menu and status bars.
constexpr double kChrome = 78 * 15;

TEST(LayoutRule, NothingOverlapsAtTheMinimumAndALargeSize)
{
    struct Case
    {
        const char *name;
        LayoutRule::Measures m;
    };
    const Case cases[] = {
        {"minimum", {8000, 7000 - kChrome, 420, 2400}},
        {"minimum, no title bar, wide fonts", {8000, 7000 - 48 * 15, 420, 3000}},
        {"large", {24000, 16000 - kChrome, 420, 2400}},
        {"tall tab bar", {8000, 7000 - kChrome, 600, 2400}},
        {"below the minimum", {100, 7000 - kChrome, 420, 2400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectNothingOverlaps(LayoutRule::arrange(c.m), c.m);
    }
}

TEST(LayoutRule, RowsAndShares)
{
    const LayoutRule::Measures m{8000, 7000 - kChrome, 420, 2400};
    const LayoutRule::Layout l = LayoutRule::arrange(m);

    // The tab strip fills the room between menu and status bar, up to small margins.
    EXPECT_EQ(l.tabStrip, QRectF(120, 100, 7700, m.roomHeight - 160));
    EXPECT_DOUBLE_EQ(l.panel1Width, 8000 * 0.65);

    // Results take half the tab strip; the sites and files frames share the row below,
    // the sites frame taking 40 % of the tab strip's width.
    EXPECT_DOUBLE_EQ(l.frameElements.height(), l.tabStrip.height() * 0.5);
    EXPECT_DOUBLE_EQ(l.frameSites.width(), 7700 * 0.4);
    EXPECT_EQ(l.frameSites.top(), l.frameFiles.top());
    EXPECT_EQ(l.frameSites.height(), l.frameFiles.height());
    EXPECT_GT(l.frameSites.height(), 600); // room for the list's first lines
    EXPECT_DOUBLE_EQ(l.frameFiles.left(), l.frameSites.right() + 10);
    EXPECT_DOUBLE_EQ(l.frameFiles.right(), l.frameElements.right() - 20);

    // The retailer frame keeps its size at the right; the search frame stops before it.
    EXPECT_EQ(l.frameAD.size(), QSizeF(1935, 1335));
    EXPECT_DOUBLE_EQ(l.frameAD.right(), 7700 - 100);
    EXPECT_LT(l.frameAddress.right(), l.frameAD.left());

    // At a large size the search frame grows by the width it gains, up to the tab strip
    // width less 1000, and the retailer frame follows the right edge.
    const LayoutRule::Layout big = LayoutRule::arrange({14000, 9000, 420, 2400});
    EXPECT_DOUBLE_EQ(big.frameAD.right(), 13700 - 100);
    EXPECT_DOUBLE_EQ(big.frameAddress.right(), big.frameAD.left() - 60);
    EXPECT_DOUBLE_EQ(big.comboSearch.width(), 2600);
}

TEST(LayoutRule, WindowComesBackOntoTheScreenAtTheMinimumSize)
{
    using State = LayoutRule::WindowState;
    const QRectF screen(0, 0, 1280 * 15, 1024 * 15);
    struct Case
    {
        const char *name;
        QRectF stored;
        State state;
        QRectF screen;
        QRectF placed;
    };
    const Case cases[] = {
        {"stored 0 by 0", {1000, 1000, 0, 0}, State::Normal, screen, {1000, 1000, 8000, 7000}},
        {"fits", {300, 450, 9000, 8000}, State::Normal, screen, {300, 450, 9000, 8000}},
        {"off the left and top edges", {-4000, 20, 9000, 8000}, State::Normal, screen, {100, 100, 9000, 8000}},
        {"within 100 of the right edge", {19150, 500, 9000, 8000}, State::Normal, screen, {100, 500, 9000, 8000}},
        {"within 100 of the bottom edge", {500, 15260, 9000, 8000}, State::Normal, screen, {500, 100, 9000, 8000}},
        {"just inside", {19099, 15259, 9000, 8000}, State::Normal, screen, {19099, 15259, 9000, 8000}},
        {"second screen", {19250, 50, 0, 0}, State::Normal, QRectF(19200, 0, 19200, 15360), {19300, 100, 8000, 7000}},
        {"maximized keeps its place", {-60, -60, 100, 100}, State::Maximized, screen, {-60, -60, 8000, 7000}},
        {"minimized is left alone", {-60, -60, 100, 100}, State::Minimized, screen, {-60, -60, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutRule::placeWindow(c.stored, c.state, c.screen), c.placed);
    }
}

} // namespace
