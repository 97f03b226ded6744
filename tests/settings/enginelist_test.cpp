/*
 * Tests the search-engine list of the setup dialog, kept in a tab-separated file with a name, an
 * address template, a flag and a last column on each line. EngineListTest writes that file and
 * starts the controller. It then compares the in-memory ItemList and the dialog fields with the
 * file as read back by fileEntries. Edits stay in memory until a commit and OK write them; only
 * New writes at once. Each entry's picture follows its flag, and the entry carrying the maker's
 * exact name cannot be deleted.
 */
#include "settingsfixture.h"

#include "platform/itemlist.h"

using namespace tunetrawl;

namespace {

class EngineListTest : public SettingsFixture
{
protected:
    ItemList &engines() { return setup->engines(); }

    void startWith(const QByteArray &file)
    {
        writeFile(enginePath(), file);
        startUp();
    }

    // The list as the file holds it: name, template and flag per entry.
    QStringList fileEntries()
    {
        ItemList list;
        if (!list.load(enginePath()))
            return {QStringLiteral("<no file>")};
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.caption(i) + '|' + list.text2(i) + '|' + QString::number(list.number(i));
        return out;
    }

    QList<int> pictures()
    {
        QList<int> out;
        for (int i = 0; i < engines().count(); ++i)
            out << engines().icon(i);
        return out;
    }
    QList<int> flags()
    {
        QList<int> out;
        for (int i = 0; i < engines().count(); ++i)
            out << engines().number(i);
        return out;
    }

    // The maker's entry first, then two engines with opposite flags; the last column is -1 on each
    // line.
    static constexpr char kThree[] = "Corvane Laboratories\t|\t1\t-1\n"
                                     "Alpha\thttp://alpha.test/?q=|\t0\t-1\n"
                                     "Beta\thttp://beta.test/find?q=|\t1\t-1\n";
};

} // namespace

TEST_F(EngineListTest, LoadSetsPicturesFromFlagsAndShowsTheFirstEntry)
{
    // Flag 2 shows picture 1: any nonzero flag is drawn as checked, while the value itself is
    // kept.
    startWith("A\ta|\t1\t0\nB\tb|\t0\t1\nC\tc|\t1\t0\nD\td|\t2\t0\n");
    EXPECT_EQ(pictures(), (QList<int>{1, 0, 1, 1}));
    EXPECT_EQ(flags(), (QList<int>{1, 0, 1, 2}));
    EXPECT_EQ(engines().currentIndex(), 0);
    EXPECT_TRUE(engines().isSelected(0));
    EXPECT_EQ(setup->engineName(), "A");
    EXPECT_EQ(setup->engineAddress(), "a|");
    EXPECT_TRUE(setup->engineFieldsEnabled());
    EXPECT_EQ(setup->currentTab(), 0);
}

TEST_F(EngineListTest, MissingFileGivesAnEmptyListAndTheFirstWriteCreatesIt)
{
    startUp();
    EXPECT_EQ(engines().count(), 0);
    EXPECT_FALSE(setup->engineFieldsEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // With no file, Save writes the empty list and so creates the file.
    ctrl->toolbarClick(u"Save");
    EXPECT_EQ(fileEntries(), QStringList{});
}

TEST_F(EngineListTest, EditingTheFieldsRenamesOnCommitAndOkWritesTheFile)
{
    startWith(kThree);
    ctrl->engineList().click(1);
    EXPECT_EQ(setup->engineName(), "Alpha");
    EXPECT_EQ(setup->engineAddress(), "http://alpha.test/?q=|");

    // Clicking elsewhere before committing discards the edit.
    setup->setEngineName(QStringLiteral("Lost"));
    ctrl->engineList().click(2);
    EXPECT_EQ(engines().caption(1), "Alpha");
    EXPECT_EQ(setup->engineName(), "Beta");

    setup->setEngineName(QStringLiteral("Gamma"));
    setup->setEngineAddress(QStringLiteral("http://gamma.test/?s=|"));
    ctrl->engineList().commitEdit();
    EXPECT_EQ(engines().caption(2), "Gamma");
    // commitEdit renames the entry only in memory.
    EXPECT_EQ(fileEntries().at(2), "Beta|http://beta.test/find?q=||1"); // not yet written

    ctrl->confirmSetup();
    EXPECT_EQ(fileEntries().at(2), "Gamma|http://gamma.test/?s=||1");
}

TEST_F(EngineListTest, ToggleFlipsFlagAndPictureWithoutWriting)
{
    startWith("A\ta|\t2\t0\nB\tb|\t0\t0\n");
    // Toggling flag 2 gives 0, so toggle clears any nonzero flag rather than stepping through
    // values.
    ctrl->engineList().toggle();
    EXPECT_EQ(flags(), (QList<int>{0, 0}));
    EXPECT_EQ(pictures(), (QList<int>{0, 0}));
    ctrl->engineList().click(1);
    ctrl->engineList().toggle();
    EXPECT_EQ(flags(), (QList<int>{0, 1}));
    EXPECT_EQ(pictures(), (QList<int>{0, 1}));
    EXPECT_EQ(fileEntries(), (QStringList{"A|a||2", "B|b||0"}));
}

TEST_F(EngineListTest, NewAppendsACheckedEmptyEntryAndWritesItAtOnce)
{
    startWith(kThree);
    // New appends an entry, makes it the only selected one, sets its flag, and writes the whole
    // list at once.
    ctrl->toolbarClick(u"New");
    EXPECT_EQ(engines().count(), 4);
    EXPECT_EQ(engines().currentIndex(), 3);
    EXPECT_TRUE(engines().isSelected(3));
    EXPECT_FALSE(engines().isSelected(0));
    EXPECT_EQ(engines().number(3), 1);
    EXPECT_EQ(engines().icon(3), 1);
    EXPECT_EQ(setup->engineName(), "");
    EXPECT_EQ(setup->engineAddress(), "");
    EXPECT_EQ(fileEntries().size(), 4);
    EXPECT_EQ(fileEntries().at(3), "||1");
}

TEST_F(EngineListTest, DeleteProtectsOnlyTheExactMakerName)
{
    startWith(kThree);
    const QStringList before = fileEntries();
    // The current first entry carries the maker's exact name, so Delete does nothing and shows no
    // dialog.
    ctrl->toolbarClick(u"Delete"); // the maker's entry is current
    EXPECT_EQ(engines().count(), 3);
    EXPECT_EQ(fileEntries(), before);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Renamed, it is an ordinary entry.
    setup->setEngineName(QStringLiteral("corvane laboratories"));
    ctrl->engineList().commitEdit();
    ctrl->toolbarClick(u"Delete");
    EXPECT_EQ(engines().count(), 2);
    EXPECT_EQ(fileEntries(), (QStringList{"Alpha|http://alpha.test/?q=||0",
                                          "Beta|http://beta.test/find?q=||1"}));
    // Nothing is current afterwards, so the stale fields cannot be committed anywhere.
    EXPECT_EQ(engines().currentIndex(), -1);
    EXPECT_EQ(engines().selectedCount(), 0);
    // With nothing current, OK commits the stale fields into no entry, so every caption stays as
    // it was.
    ctrl->confirmSetup();
    EXPECT_EQ(engines().caption(0), "Alpha");
    // Delete with nothing current does nothing.
    ctrl->toolbarClick(u"Delete");
    EXPECT_EQ(engines().count(), 2);
}

TEST_F(EngineListTest, AllAndNoneMarkEveryEntryOfALongList)
{
    QByteArray file;
    // 300 entries with alternating flags 0 and 1.
    for (int i = 0; i < 300; ++i)
        file += "E" + QByteArray::number(i) + "\thttp://e.test/?q=|\t" + (i % 2 ? "1" : "0")
                + "\t0\n";
    startWith(file);
    ctrl->toolbarClick(u"All");
    EXPECT_EQ(flags(), QList<int>(300, 1));
    EXPECT_EQ(pictures(), QList<int>(300, 1));
    ctrl->toolbarClick(u"None");
    EXPECT_EQ(flags(), QList<int>(300, 0));
    EXPECT_EQ(pictures(), QList<int>(300, 0));
    // Not written until a save; OK then stores every flag as 0.
    EXPECT_EQ(fileEntries().at(1), "E1|http://e.test/?q=||1");
    ctrl->confirmSetup();
    for (const QString &entry : fileEntries())
        EXPECT_TRUE(entry.endsWith("|0")) << entry.toStdString();
}

TEST_F(EngineListTest, ToolbarKeysAreCaseSensitiveAndEmptyListsAreHarmless)
{
    startWith("A\ta|\t0\t0\n");
    // A lowercase "all" and an unknown key are both ignored.
    ctrl->toolbarClick(u"all");
    ctrl->toolbarClick(u"Unknown");
    EXPECT_EQ(flags(), QList<int>{0});
    ctrl->engineList().click(0);
    // Deleting the only entry leaves nothing current, so the commands after it act on an empty
    // list without effect.
    ctrl->toolbarClick(u"Delete");
    ctrl->toolbarClick(u"All");
    ctrl->toolbarClick(u"None");
    ctrl->engineList().toggle();
    ctrl->engineList().commitEdit();
    EXPECT_EQ(engines().count(), 0);
}

TEST_F(EngineListTest, CloseUnloadsAndTheNextUseReadsTheFileAgain)
{
    startWith(kThree);
    ctrl->engineList().click(1);
    ctrl->engineList().toggle();
    // The toggled Alpha flag is written by OK before the list is unloaded.
    ctrl->closeSetup(); // runs OK first
    EXPECT_EQ(fileEntries().at(1), "Alpha|http://alpha.test/?q=||1");
    EXPECT_FALSE(setup->isLoaded());

    writeFile(enginePath(), "Only\to|\t0\t0\n");
    // Tab 1 is chosen before reloading, so the test can show that ensureLoaded returns to the
    // first tab.
    setup->setCurrentTab(1);
    setup->ensureLoaded();
    EXPECT_EQ(engines().count(), 1);
    EXPECT_EQ(engines().caption(0), "Only");
    EXPECT_EQ(setup->engineName(), "Only");
    EXPECT_EQ(setup->currentTab(), 0);
}

TEST_F(EngineListTest, ShippedListHasTheMakerFirstAndUsableTemplates)
{
    // The list shipped with the program, found through the build's data directory.
    const QString shipped = QStringLiteral(TUNETRAWL_DATA_DIR "/TuneTrawl.SRV");
    ItemList list;
    ASSERT_TRUE(list.load(shipped));
    ASSERT_GE(list.count(), 3);
    EXPECT_EQ(list.caption(0), "Corvane Laboratories");
    for (int i = 1; i < list.count(); ++i) {
        const QString t = list.text2(i);
        // Every template after the maker's entry holds exactly one '|' placeholder.
        EXPECT_EQ(t.count('|'), 1) << t.toStdString();
        // "_" would be taken for the first-letter placeholder.
        EXPECT_FALSE(t.contains('_')) << t.toStdString();
        EXPECT_TRUE(t.startsWith("https://")) << t.toStdString();
        EXPECT_TRUE(list.number(i) == 0 || list.number(i) == 1);
    }
}
