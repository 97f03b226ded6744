#include "ui/finddialog.h"

#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/resultfinder.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

class FindDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            tree.append(QStringLiteral("song%1.mp3").arg(i));
        for (int line : {2, 5, 7})
            tree.setCaption(line, QStringLiteral("Blue MOON %1.mp3").arg(line));
        mainWindow.setGeometry(200, 150, 600, 400);
        mainWindow.show();
        // The dialog's place is checked against the main window's frame, so that window must be
        // exposed before any dialog opens.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }

    // The dialog as "&Find" opens it, with the window's FindAll option.
    FindDialog *openDialog(bool findAll)
    {
        FindDialog *d = FindDialog::openOver(&mainWindow, finder, findAll);
        // The dialog is held in a QPointer so dialogGone can tell when it has been deleted.
        dialog = d;
        // A fresh spy is made for each opened dialog, replacing the one watching an earlier
        // dialog.
        messages = std::make_unique<QSignalSpy>(d, &FindDialog::messageRequested);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    template<typename T>
    T *child(const char *name)
    {
        T *w = dialog->findChild<T *>(QLatin1String(name));
        // EXPECT rather than ASSERT, because this helper returns a value. A missing child is
        // reported by name and comes back as null.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void typeAndPressOk(const QString &text)
    {
        QLineEdit *box = child<QLineEdit>("txtSearch");
        QTest::keyClicks(box, text);
        QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    }
    // A closed dialog is gone once deferred deletions ran.
    bool dialogGone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }
    QList<int> selected() const
    {
        QList<int> lines;
        for (int i = 0; i < tree.count(); ++i)
            if (tree.isSelected(i))
                lines << i;
        return lines;
    }

    QTemporaryDir tmp;
    SettingsStore store{tmp.filePath(QStringLiteral("settings.ini"))};
    ItemList tree;
    MainView view;
    ResultFinder finder{tree, view, store};
    QWidget mainWindow;
    QPointer<FindDialog> dialog;
    std::unique_ptr<QSignalSpy> messages;
};

TEST_F(FindDialogTest, LooksAsDesignedAndStartsWithTheLastTextSelected)
{
    finder.setLastFindText(QStringLiteral("moon"));
    openDialog(true);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmFind"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find!"));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->size(), QSize(218, 99));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    // The dialog opens 33 pixels right of and below the corner of the main window's frame.
    EXPECT_EQ(dialog->frameGeometry().topLeft(), mainWindow.frameGeometry().topLeft() + QPoint(33, 33));

    EXPECT_EQ(child<QLabel>("lblSearch")->text(), QStringLiteral("Search for "));
    QLineEdit *box = child<QLineEdit>("txtSearch");
    EXPECT_EQ(box->text(), QStringLiteral("moon"));
    // The last search text comes back already selected, so typing replaces it.
    EXPECT_EQ(box->selectedText(), QStringLiteral("moon"));
    EXPECT_TRUE(child<QCheckBox>("chkAll")->isChecked());
    EXPECT_EQ(child<QCheckBox>("chkAll")->text(), QStringLiteral("FIND ALL"));
    EXPECT_EQ(child<QPushButton>("cmdOK")->text(), QStringLiteral("OK"));
    EXPECT_EQ(child<QPushButton>("cmdCancel")->text(), QStringLiteral("Cancel"));
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->focusPolicy() != Qt::NoFocus) {
            // Every child that can take focus needs an accessible name for screen readers.
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

TEST_F(FindDialogTest, FindAllSelectsEveryMatchAndCloses)
{
    tree.setSelected(0, true);
    openDialog(true);
    typeAndPressOk(QStringLiteral("moon"));
    EXPECT_EQ(selected(), (QList<int>{2, 5, 7}));
    EXPECT_EQ(messages->count(), 0);
    EXPECT_TRUE(dialogGone());
}

TEST_F(FindDialogTest, OneAtATimeTurnsOkIntoNextUntilNothingIsLeft)
{
    openDialog(false);
    typeAndPressOk(QStringLiteral("MoOn"));
    QPushButton *ok = child<QPushButton>("cmdOK");
    // After the first hit, OK becomes Next and the dialog stays open for the following match.
    EXPECT_EQ(ok->text(), QStringLiteral("Next"));
    EXPECT_EQ(selected(), QList<int>{2});

    QTest::keyClick(child<QLineEdit>("txtSearch"), Qt::Key_Return); // Enter acts as OK
    EXPECT_EQ(selected(), (QList<int>{2, 5}));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(selected(), (QList<int>{2, 5, 7}));
    EXPECT_FALSE(dialogGone());

    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->at(0).at(0).toString(), QStringLiteral("Search String Not Found."));
    EXPECT_TRUE(dialogGone());
    EXPECT_EQ(finder.findPosition(), 0);

    // The next dialog says OK again and starts over at line 0.
    tree.clearSelection();
    openDialog(false);
    EXPECT_EQ(child<QPushButton>("cmdOK")->text(), QStringLiteral("OK"));
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(selected(), QList<int>{2});
}

TEST_F(FindDialogTest, EmptyTextClosesWithoutAMessage)
{
    openDialog(false);
    // With no text typed, OK closes the dialog, sends no message and selects nothing.
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(messages->count(), 0);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(dialogGone());
}

TEST_F(FindDialogTest, EveryChangeOfTheTextIsStored)
{
    openDialog(false);
    QLineEdit *box = child<QLineEdit>("txtSearch");
    for (const char *expected : {"b", "bl", "blu"}) {
        // Each step types only the last letter, so the box holds "b", "bl" and "blu" in turn. Each
        // keystroke is saved under LastFind and in the finder.
        QTest::keyClick(box, expected[qstrlen(expected) - 1]);
        EXPECT_EQ(store.get("LastFind"), QLatin1String(expected));
        EXPECT_EQ(finder.lastFindText(), QLatin1String(expected));
    }
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(store.get("LastFind"), QStringLiteral("bl"));
    QTest::keyClick(box, Qt::Key_Escape);
    // Escape closes the dialog without clearing the stored text.
    EXPECT_TRUE(dialogGone());
    EXPECT_EQ(finder.lastFindText(), QStringLiteral("bl")) << "kept for Find Next";
}

TEST_F(FindDialogTest, TheCheckBoxSetsTheFindAllOption)
{
    openDialog(false);
    // The spy is made after opening, so only the click below is counted.
    QSignalSpy changed(dialog.data(), &FindDialog::findAllChanged);
    QTest::mouseClick(child<QCheckBox>("chkAll"), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    // From now on a find selects every match at once.
    typeAndPressOk(QStringLiteral("moon"));
    EXPECT_EQ(selected(), (QList<int>{2, 5, 7}));
    EXPECT_TRUE(dialogGone());
}

} // namespace
