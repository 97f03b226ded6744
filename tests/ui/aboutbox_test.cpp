/*
 * Checks the about box as built, meaning its object names, texts, disclaimer frame and logo, and
 * the static version formatter. Opened over a window, the box must be window-modal, keep a fixed
 * frame size and delete itself when OK is pressed.
 */
#include "ui/aboutbox.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(AboutBox, ShowsVersionAndBuild)
{
    AboutBox box;
    EXPECT_EQ(box.objectName(), QStringLiteral("frmAbout"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    auto *version = box.findChild<QLabel *>(QStringLiteral("lblVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version 2.1 Build (2.1.64)"));
    // Only the bracketed build follows the three arguments. The leading "Version 2.1" stays the
    // same, as the 3, 0, 7 case shows.
    EXPECT_EQ(AboutBox::versionText(2, 1, 65), QStringLiteral("Version 2.1 Build (2.1.65)"));
    EXPECT_EQ(AboutBox::versionText(3, 0, 7), QStringLiteral("Version 2.1 Build (3.0.7)"));

    auto *frame = box.findChild<QGroupBox *>(QStringLiteral("frameDisclaim"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("Software Disclaimer"));
    EXPECT_TRUE(frame->font().bold());
    auto *disclaimer = box.findChild<QLabel *>(QStringLiteral("lblDisclaim"));
    ASSERT_NE(disclaimer, nullptr);
    // The disclaimer label starts with no text, although its frame has a bold title.
    EXPECT_EQ(disclaimer->text(), QString());
    ASSERT_NE(box.findChild<QLabel *>(QStringLiteral("lblCopyright")), nullptr);
    auto *logo = box.findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap().size(), QSize(288, 38));
    auto *ok = box.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_FALSE(ok->accessibleName().isEmpty());
}

TEST(AboutBox, KeepsItsSizeAndClosesWithOk)
{
    QWidget mainWindow;
    QPointer<AboutBox> box = AboutBox::openOver(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data()));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->frameGeometry().size(), QSize(425, 313));
    box->resize(800, 100);
    // A resize request leaves the frame at 425 by 313, so the size is fixed rather than merely
    // initial.
    EXPECT_EQ(box->frameGeometry().size(), QSize(425, 313));

    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    // OK closes the box, which is then deleted through deleteLater. Sending the posted
    // DeferredDelete events runs that deletion without an event loop, so the QPointer can be
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

} // namespace
