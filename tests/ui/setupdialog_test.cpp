/*
 * Drives the configure dialog with real mouse and key events against settings held by
 * SettingsFixture. It checks both the widgets and what ends up in setup, app, the engine file and
 * the stored values. open() may first write an engine file, then calls startUp, then builds and
 * shows a SetupDialog on the fixture's controller. Helpers find named children, click list rows
 * and toolbar buttons, retype fields and read a row's picture. Tests cover captions and defaults,
 * editing engines, the toolbar, checking the connection field, option buttons and their help,
 * saving on close and reloading on the next modal run, and the directory picker.
 */
#include "settings/settingsfixture.h"

#include "platform/itemlist.h"
#include "ui/directorypicker.h"
#include "ui/setupdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tunetrawl;

namespace {

class SetupDialogTest : public SettingsFixture
{
protected:
    // The dialog is destroyed in TearDown, before the fixture objects it was built on go away.
    std::unique_ptr<SetupDialog> dialog;

    void open(const QByteArray &engineFile = {})
    {
        // The default argument is a null byte array, which writes nothing. Any other value
        // replaces the engine file before startUp.
        if (!engineFile.isNull())
            writeFile(enginePath(), engineFile);
        startUp();
        dialog = std::make_unique<SetupDialog>(*ctrl);
        dialog->show();
        // A failed ASSERT here returns only from open(); the calling test keeps running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void TearDown() override { dialog.reset(); }

    template<typename T>
    T *child(const char *name)
    {
        // Searches all descendants by object name. A missing child records a nonfatal failure
        // naming it, and null is returned.
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QListView *engineView() { return child<QListView>("lstEngines"); }
    QLineEdit *field(const char *name) { return child<QLineEdit>(name); }

    void showTab(int tab)
    {
        child<QTabWidget>("SSTab1")->setCurrentIndex(tab);
        // Processing events lets the tab switch, and whatever it triggers, take effect before the
        // next step.
        QCoreApplication::processEvents();
    }

    void clickRow(int row, bool twice = false)
    {
        QListView *view = engineView();
        // Clicks the centre of the row's visual rectangle, in viewport coordinates, because the
        // list's viewport is the widget that receives mouse events.
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            doubleClickRest(view->viewport(), at);
    }

    // What follows the first click of a double-click.
    static void doubleClickRest(QWidget *w, QPoint at)
    {
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }

    void clickToolbar(const char *key)
    {
        auto *bar = child<QToolBar>("Toolbar1");
        // Matches an action by its visible text, not its object name, and clicks the tool button
        // the bar made for the first match.
        for (QAction *action : bar->actions()) {
            if (action->text() == QLatin1String(key)) {
                QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
                return;
            }
        }
        // Reached only when no toolbar action has that text.
        ADD_FAILURE() << "no toolbar button " << key;
    }

    void retype(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // Select-all then Backspace clears the field through key events, so the edit's own
        // handlers see the change before the new text is typed.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    QImage picture(int row)
    {
        // Reads the row's decoration role, the picture that shows its check state. Tests compare
        // pictures between rows, not against fixed images.
        const QVariant v = engineView()->model()->index(row, 0).data(Qt::DecorationRole);
        return v.value<QPixmap>().toImage();
    }

    // Tab-separated engine rows: a caption, an address with | where the query goes, a check flag,
    // and a last column left at -1. The first row is the maker's entry; Alpha starts unchecked and
    // Beta checked.
    static constexpr char kThree[] = "Corvane Laboratories\t|\t1\t-1\n"
                                     "Alpha\thttp://alpha.test/?q=|\t0\t-1\n"
                                     "Beta\thttp://beta.test/find?q=|\t1\t-1\n";
};

} // namespace

TEST_F(SetupDialogTest, ControlsCarryTheirNamesAndCaptions)
{
    open();
    EXPECT_EQ(dialog->objectName(), "frmCfg");
    EXPECT_EQ(dialog->windowTitle(), "Configure");
    auto *tabs = child<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "File Types");
    EXPECT_EQ(tabs->tabText(1), "Configuration");
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Each option in kMediaOptions must exist as an enabled radio button with its caption. Only
    // MP3 is checked at first.
    for (const MediaOptionInfo &info : kMediaOptions) {
        auto *option = child<QRadioButton>(std::string(info.control).c_str());
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->text().toStdString(), info.caption);
        EXPECT_TRUE(option->isEnabled());
        EXPECT_EQ(option->isChecked(), info.option == MediaOption::MP3) << info.control;
    }
    EXPECT_EQ(child<QCheckBox>("chkFTP")->text(), "FTP Links");
    EXPECT_EQ(child<QCheckBox>("chkHTTP")->text(), "HTTP Links");
    EXPECT_EQ(child<QCheckBox>("chkFTP")->checkState(), Qt::Checked);
    // The help box starts empty until an option is pointed at.
    EXPECT_EQ(child<QPlainTextEdit>("txtHelp")->toPlainText(), "");

    QStringList frames;
    // Collects the titles of group boxes at any depth. The loop below only needs each listed title
    // to be present, so extra frames are allowed.
    for (auto *box : dialog->findChildren<QGroupBox *>())
        frames << box->title();
    for (const char *title : {"Show Filetypes...", "Audio Formats", "Audio/Video", "Display",
                              "Point to File Type For More Information ",
                              "Modify Search Engines", "Save Files Here"})
        EXPECT_TRUE(frames.contains(title)) << title;

    QStringList buttons;
    for (QAction *action : child<QToolBar>("Toolbar1")->actions())
        buttons << action->text();
    EXPECT_EQ(buttons, (QStringList{"New", "Save", "Delete", "All", "None"}));
    EXPECT_EQ(field("txtMul")->text(), "10");
    EXPECT_EQ(child<QPushButton>("cmdNewDir")->text(), "Create Directory");
    EXPECT_EQ(child<QPushButton>("cmdOK")->text(), "OK");
    // The default destination is the Download folder under the application path.
    EXPECT_EQ(child<DirectoryPicker>("DirDest")->path(), appPath() + "Download");
}

TEST_F(SetupDialogTest, EngineListShowsCheckPicturesAndEditsThroughItsControls)
{
    open(kThree);
    showTab(1);
    EXPECT_EQ(engineView()->model()->rowCount(), 3);
    // Rows 0 and 2 are checked and row 1 is not, so equal pictures mean equal check states.
    EXPECT_EQ(picture(0), picture(2));
    EXPECT_NE(picture(0), picture(1));
    // The first row starts as the current row and fills the edit fields.
    EXPECT_EQ(engineView()->currentIndex().row(), 0);
    EXPECT_EQ(field("txtName")->text(), "Corvane Laboratories");

    clickRow(1);
    EXPECT_EQ(field("txtName")->text(), "Alpha");
    EXPECT_EQ(field("txtAddress")->text(), "http://alpha.test/?q=|");

    retype(field("txtName"), "Alpha Search");
    QTest::keyClick(field("txtName"), Qt::Key_Return);
    // Enter in the name field stores the new caption in setup at once.
    EXPECT_EQ(setup->engines().caption(1), "Alpha Search");
    EXPECT_TRUE(dialog->isVisible()); // Enter commits; it does not press OK

    // Space and double-click both flip the entry; the double-click also selects it.
    engineView()->setFocus();
    QTest::keyClick(engineView(), Qt::Key_Space);
    // Space on the current row, Alpha, turns its flag from 0 to 1, so its picture now matches row
    // 0.
    EXPECT_EQ(setup->engines().number(1), 1);
    EXPECT_EQ(picture(1), picture(0));
    // A double-click on Beta turns its flag from 1 to 0 and makes it current, which fills the
    // fields with its values.
    clickRow(2, true);
    EXPECT_EQ(setup->engines().number(2), 0);
    EXPECT_EQ(field("txtName")->text(), "Beta");

    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(setup->isLoaded());
    // OK writes the engine file, with the renamed Alpha and its new flag 1.
    EXPECT_TRUE(readFile(enginePath()).contains("Alpha Search\thttp://alpha.test/?q=|\t1"));
}

TEST_F(SetupDialogTest, ToolbarNewDeleteAllNone)
{
    open(kThree);
    showTab(1);
    clickToolbar("New");
    // New appends an empty row at index 3, makes it current and focuses the name field. It also
    // writes the file at once, with the new row ending in flags 1 and 1.
    EXPECT_EQ(engineView()->currentIndex().row(), 3);
    EXPECT_TRUE(field("txtName")->hasFocus());
    EXPECT_EQ(field("txtName")->text(), "");
    EXPECT_TRUE(readFile(enginePath()).endsWith("\t\t1\t1\n"));

    clickRow(0);
    clickToolbar("Delete"); // the maker's entry stays
    EXPECT_EQ(setup->engines().count(), 4);
    clickRow(1);
    clickToolbar("Delete");
    EXPECT_EQ(setup->engines().count(), 3);
    // After a delete no row is current, and the file no longer holds the deleted entry.
    EXPECT_FALSE(engineView()->currentIndex().isValid());
    EXPECT_FALSE(readFile(enginePath()).contains("Alpha"));

    clickToolbar("None");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setup->engines().number(i), 0);
    // After None has cleared every flag, All is checked only by every row showing the same picture
    // as row 0.
    clickToolbar("All");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picture(i), picture(0));
}

TEST_F(SetupDialogTest, ConnectionFieldIsValidatedOnEnterAndWhenLeft)
{
    open(kThree);
    showTab(1);
    QLineEdit *mul = field("txtMul");
    // A value that is not a number is replaced by 1 on Enter, and the connection count becomes 1,
    // while the dialog stays open.
    retype(mul, "abc");
    QTest::keyClick(mul, Qt::Key_Return);
    EXPECT_EQ(mul->text(), "1");
    EXPECT_EQ(app->connectionCount, 1);
    EXPECT_TRUE(dialog->isVisible());

    retype(mul, "21");
    // Moving the focus away checks the value too: 21 is refused and the field goes back to 1.
    field("txtName")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(mul->text(), "1");

    retype(mul, "2.5");
    // A fractional value stays as typed in the field and in the stored Conn value, while
    // connectionCount reads 2.
    QTest::keyClick(mul, Qt::Key_Return);
    EXPECT_EQ(mul->text(), "2.5");
    EXPECT_EQ(app->connectionCount, 2);
    EXPECT_EQ(stored("Conn"), "2.5");

    // The toolbar does not take the focus, so Save takes the text without the range check.
    retype(mul, "200");
    clickToolbar("Save");
    EXPECT_TRUE(mul->hasFocus());
    // So 200 reaches connectionCount even though it is larger than the 21 refused above.
    EXPECT_EQ(app->connectionCount, 200);
}

TEST_F(SetupDialogTest, OptionsAreExclusiveAndShowTheirHelp)
{
    open();
    auto *wav = child<QRadioButton>("chkWAV");
    auto *mp3 = child<QRadioButton>("chkMP3");
    QTest::mouseClick(wav, Qt::LeftButton);
    EXPECT_TRUE(wav->isChecked());
    EXPECT_FALSE(mp3->isChecked());
    EXPECT_EQ(setup->selectedOption(), MediaOption::WAV);
    QTest::mouseClick(wav, Qt::LeftButton); // a second click keeps it
    EXPECT_TRUE(wav->isChecked());

    auto *help = child<QPlainTextEdit>("txtHelp");
    // Hovering an option button puts that option's help text into txtHelp.
    QTest::mouseMove(wav);
    const QString wavText = help->toPlainText();
    EXPECT_TRUE(wavText.startsWith("A sound format developed by Microsoft"))
        << wavText.toStdString();
    QTest::mouseMove(child<QRadioButton>("chkVOC"));
    // Hovering VOC leaves the WAV text in place, so not every option replaces the help on hover.
    EXPECT_EQ(help->toPlainText(), wavText);
    QTest::mouseMove(child<QRadioButton>("chkASX"));
    EXPECT_TRUE(help->toPlainText().startsWith("A proprietary multimedia format"));

    // A click on MOD shows its help even without moving the pointer first.
    setup->setHelpText(QString());
    // The help is cleared through setup first, so the click alone has to fill it.
    child<QRadioButton>("chkMOD")->click();
    EXPECT_TRUE(help->toPlainText().startsWith("The filename extension for a sampled music"));

    // FTP Links: a click unchecks; a greyed box becomes checked.
    auto *ftp = child<QCheckBox>("chkFTP");
    QTest::mouseClick(ftp, Qt::LeftButton);
    // The :: prefix names the global Setup, not tunetrawl::Setup.
    EXPECT_EQ(setup->ftpLinks(), ::Setup::Unchecked);
    // Setting Greyed through setup shows the box as partially checked. A click from there goes to
    // Checked, not to Unchecked.
    setup->setFtpLinks(::Setup::Greyed);
    EXPECT_EQ(ftp->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(ftp, Qt::LeftButton);
    EXPECT_EQ(setup->ftpLinks(), ::Setup::Checked);
    EXPECT_EQ(ftp->checkState(), Qt::Checked);

    // OK, then a new run shows the last choice.
    EXPECT_TRUE(child<QRadioButton>("chkMOD")->isChecked());
    EXPECT_FALSE(wav->isChecked());
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    // The dialog is destroyed and the settings restarted before the next open, so the checks below
    // read stored choices, not the live objects.
    dialog.reset();
    restart();
    open();
    EXPECT_TRUE(child<QRadioButton>("chkMOD")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("chkMP3")->isChecked());
    EXPECT_EQ(child<QCheckBox>("chkFTP")->checkState(), Qt::Checked);
}

TEST_F(SetupDialogTest, CloseBoxSavesUnloadsAndTheNextShowReloads)
{
    open(kThree);
    showTab(1);
    clickRow(2);
    engineView()->setFocus();
    // Space turns Beta's flag from 1 to 0 before the close, and the saved file must show the 0.
    QTest::keyClick(engineView(), Qt::Key_Space);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(setup->isLoaded());
    EXPECT_TRUE(readFile(enginePath()).contains("Beta\thttp://beta.test/find?q=|\t0"));

    // The file is rewritten while the dialog is hidden, so the next show must read it afresh.
    writeFile(enginePath(), "Reloaded\tr|\t1\t1\n");
    // Queued with zero delay on the dialog. It runs after openModal returns to the event loop,
    // checks the reloaded dialog, then presses OK.
    QTimer::singleShot(0, dialog.get(), [this] {
        EXPECT_EQ(child<QTabWidget>("SSTab1")->currentIndex(), 1);
        EXPECT_EQ(engineView()->model()->rowCount(), 1);
        EXPECT_EQ(field("txtName")->text(), "Reloaded");
        QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    });
    int result = -1;
    // finished carries the result code. -1 marks not finished yet, since Rejected and Accepted are
    // 0 and 1.
    QObject::connect(dialog.get(), &QDialog::finished, [&result](int r) { result = r; });
    // The argument chooses the tab to open on; the queued check expects index 1.
    dialog->openModal(1);
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result != -1; }));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(setup->isLoaded());
}

TEST_F(SetupDialogTest, DirectoryPickerOpensCreatesAndRemoves)
{
    open();
    showTab(1);
    auto *picker = child<DirectoryPicker>("DirDest");
    const QString download = appPath() + "Download";

    // The fake dialogs answer the next input prompt with Albums, so Create Directory needs no real
    // box.
    dialogs.inputAnswers = {QStringLiteral("Albums")};
    QTest::mouseClick(child<QPushButton>("cmdNewDir"), Qt::LeftButton);
    ASSERT_TRUE(QFileInfo(download + "/Albums").isDir());
    QListWidgetItem *albums = nullptr;
    // Item texts may carry indentation, so names are compared after trimming.
    for (int i = 0; i < picker->count(); ++i)
        if (picker->item(i)->text().trimmed() == "Albums")
            albums = picker->item(i);
    ASSERT_NE(albums, nullptr);
    // Creating the directory leaves the picker's path at Download.
    EXPECT_EQ(picker->path(), download);

    // Opening it makes it the destination.
    const QPoint at = picker->visualItemRect(albums).center();
    // Opening the item with a click and then a double-click sets app's destDir, with a trailing
    // slash, and setup's directory, without one.
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, at);
    doubleClickRest(picker->viewport(), at);
    EXPECT_EQ(app->destDir, download + "/Albums/");
    EXPECT_EQ(setup->directory(), download + "/Albums");

    // Delete on a non-empty directory does nothing; on the empty opened one it removes it
    // and the picker falls back to the parent.
    picker->setCurrentRow(picker->count() - 2); // ".../Download", which holds Albums
    picker->setFocus();
    // Download still holds Albums, so Delete leaves it in place.
    QTest::keyClick(picker, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo(download).isDir());
    picker->setCurrentRow(picker->count() - 1); // Albums itself
    QTest::keyClick(picker, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(download + "/Albums"));
    EXPECT_EQ(picker->path(), download);
    // destDir follows the picker back to the parent, again with a trailing slash.
    EXPECT_EQ(app->destDir, download + '/');
}
