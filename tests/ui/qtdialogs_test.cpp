/*
 * Tests QtDialogs, whose message, question and input methods return awaitables that QCoro::waitFor
 * drives to completion. A box blocks until it is answered, so each test first arms whenModal: a 10
 * ms polling timer that finds the active modal widget from inside the running event loop, acts on
 * it, and closes it if it is still up. answerBox builds on this. It records a message box's title,
 * text, icon, buttons and parent into a SeenBox, then presses one button. The tests cover the icon
 * mapping, the Yes, No and Escape answers, input answers, a deleted owner window, and a search
 * whose error box must not nest an event loop.
 */
#include "ui/qtdialogs.h"

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/searchrun.h"
#include "settings/setup.h"
#include "support/fakehttpconnection.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace tunetrawl;

namespace {

// Runs `act` on the modal dialog once it is up, from inside its event loop. A dialog that
// `act` left open (a failed assertion) is closed, so the test fails instead of hanging.
void whenModal(std::function<void(QWidget *)> act)
{
    // The timer has no parent, so it outlives this call. It deletes itself with deleteLater once a
    // modal widget is found.
    auto *poll = new QTimer;
    poll->setInterval(10);
    // With poll as the context object, the connection dies with the timer. act is moved into the
    // lambda, so the caller's function object need not outlive the call.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The timer stops before act runs, so a later tick cannot act a second time on a
            // dialog that act leaves open.
            poll->stop();
            poll->deleteLater();
            // The QPointer becomes null if pressing a button makes the box go away. The close
            // below then does not touch a destroyed widget.
            const QPointer<QWidget> guard(modal);
            act(modal);
            // The dialog is closed only while it is still the active modal. If act opened another
            // modal, or the box is gone, nothing is closed.
            if (guard && QApplication::activeModalWidget() == guard)
                guard->close();
        }
    });
    poll->start();
}

// Holds what answerBox saw on the box, so a test can check it after waitFor returns and the box is
// gone.
struct SeenBox
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A flag set of standard buttons, compared as a whole combination such as Yes | No.
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
};

// Records the box and presses `press` on it.
void answerBox(SeenBox &seen, QMessageBox::StandardButton press)
{
    // seen is captured by reference, so the caller's SeenBox must live until the box appears. Each
    // test here waits on the dialog before it leaves scope.
    whenModal([&seen, press](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // ASSERT_NE returns only from the lambda. A dialog that is not a QMessageBox leaves seen
        // untouched, and whenModal then closes it.
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget()};
        // Each caller passes a button that the box is expected to carry.
        box->button(press)->click();
    });
}

} // namespace

TEST(QtDialogs, MessageShowsTitleTextIconAndOneOkButton)
{
    QWidget window;
    QtDialogs dialogs(&window);
    // Each application icon is paired with the QMessageBox icon it must map to. Exclamation maps
    // to Warning.
    const std::pair<MessageIcon, QMessageBox::Icon> icons[] = {
        {MessageIcon::Critical, QMessageBox::Critical},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Exclamation, QMessageBox::Warning},
        {MessageIcon::Question, QMessageBox::Question},
        {MessageIcon::None, QMessageBox::NoIcon},
    };
    for (const auto &[icon, boxIcon] : icons) {
        // A fresh SeenBox and a newly armed poll are set up on each pass, since whenModal acts
        // only once.
        SeenBox seen;
        answerBox(seen, QMessageBox::Ok);
        QCoro::waitFor(dialogs.message(QStringLiteral("TuneTrawl!"), icon, QStringLiteral("Error Executing Application or File Not Found.")));
        EXPECT_EQ(seen.title, QStringLiteral("TuneTrawl!"));
        EXPECT_EQ(seen.text, QStringLiteral("Error Executing Application or File Not Found."));
        EXPECT_EQ(seen.icon, boxIcon);
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(seen.parent, &window);
    }
}

TEST(QtDialogs, QuestionAnswersYesOnlyForYes)
{
    QtDialogs dialogs;
    SeenBox seen;
    answerBox(seen, QMessageBox::Yes);
    EXPECT_TRUE(QCoro::waitFor(dialogs.question(QStringLiteral("TuneTrawl!"), QStringLiteral("Delete song.mp3 ?"))));
    EXPECT_EQ(seen.title, QStringLiteral("TuneTrawl!"));
    EXPECT_EQ(seen.text, QStringLiteral("Delete song.mp3 ?"));
    // The button set is checked only for the first box. The No and Escape cases below check only
    // the returned bool.
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    answerBox(seen, QMessageBox::No);
    EXPECT_FALSE(QCoro::waitFor(dialogs.question(QStringLiteral("TuneTrawl!"), QStringLiteral("Delete song.mp3 ?"))));

    // Dismissing with Escape must also answer false, the same as an explicit No.
    whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(QCoro::waitFor(dialogs.question(QStringLiteral("TuneTrawl!"), QStringLiteral("Delete song.mp3 ?"))));
}

TEST(QtDialogs, InputGivesTheTypedTextOrNothingOnCancel)
{
    QtDialogs dialogs;
    QString title, prompt, shownDefault;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        prompt = dialog->labelText();
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        shownDefault = edit->text();
        // selectAll before typing replaces the preset default instead of appending to it, so the
        // answer is exactly My Music.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("My Music"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    // The answer is optional: a value for OK, an empty string included, and nullopt for Cancel.
    const auto answer = QCoro::waitFor(dialogs.input(QStringLiteral("Create Directory:"), QStringLiteral("Enter Directory Name:"),
                                      QStringLiteral("preset")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QStringLiteral("My Music"));
    EXPECT_EQ(title, QStringLiteral("Create Directory:"));
    EXPECT_EQ(prompt, QStringLiteral("Enter Directory Name:"));
    EXPECT_EQ(shownDefault, QStringLiteral("preset"));

    whenModal([](QWidget *w) { // OK on an untouched empty field is an empty answer, not a cancel
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(QCoro::waitFor(dialogs.input(QStringLiteral("t"), QStringLiteral("p"), QString())), QString());

    // Text typed before Cancel is dropped. The answer is nullopt, not the typed text.
    whenModal([](QWidget *w) {
        QTest::keyClicks(w->findChild<QLineEdit *>(), QStringLiteral("typed"));
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(QCoro::waitFor(dialogs.input(QStringLiteral("t"), QStringLiteral("p"), QString())), std::nullopt);
}

TEST(QtDialogs, ABoxOutlivingItsWindowHasNoOwner)
{
    // The owner is deleted before any box is shown. The box must then come up without a parent and
    // must not use the deleted window.
    auto *window = new QWidget;
    QtDialogs dialogs(window);
    delete window;
    SeenBox seen;
    answerBox(seen, QMessageBox::Ok);
    QCoro::waitFor(dialogs.message(QStringLiteral("TuneTrawl!"), MessageIcon::Information, QStringLiteral("x")));
    EXPECT_EQ(seen.parent, nullptr);
}

// A box that a running search opens is awaited, not run in a loop of its own: while it
// is up, timer ticks and connection notifications reach the rest of the program from
// the one event loop, and the search goes on once it is closed.
TEST(QtDialogs, WorkGoesOnWhileASearchsBoxIsUp)
{
    QWidget window;
    QtDialogs dialogs(&window);
    AppState app;
    MainView view;
    tunetrawl::Setup setup;
    ItemList tree, requests, sites;
    FakeConnections fakes = makeFakeConnections();
    // A real SearchRun is wired to QtDialogs, with an empty setup, fake connections and a loopback
    // server name.
    SearchRun run(app, view, setup, tree, requests, sites, dialogs, asConnections(fakes),
                  QStringLiteral("server.test"));
    view.setSearchText(QStringLiteral("blue moon"));
    view.setViewOption(MainView::ViewOption::MediaFiles); // no engine checked: the run complains

    // Records the loop depth outside any dialog. A timer tick seen at a greater depth would mean
    // the box ran an event loop of its own.
    const int outerLoop = QThread::currentThread()->loopLevel();
    int ticks = 0, deepestLoop = outerLoop, notifications = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        deepestLoop = std::max(deepestLoop, QThread::currentThread()->loopLevel());
    });
    FakeHttpConnection &other = *fakes.at(5); // work that is not the search's
    QObject::connect(&other, &HttpConnection::received, [&](int, const QByteArray &) { ++notifications; });
    // The reply comes in two chunks, and the wait below expects one received notification per
    // chunk.
    other.defaultReply = FakeHttpConnection::Reply::page({QStringLiteral("a"), QStringLiteral("b")});

    QPointer<QMessageBox> box;
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return box != nullptr;
    }));
    EXPECT_EQ(box->text(), QStringLiteral("Error : No Engines Selected. Please Select Search Engines."));
    // The run still counts as running while its box is up: the search is waiting on the box, not
    // finished.
    EXPECT_TRUE(run.isRunning());

    timer.start(5);
    other.requestDocument(QStringLiteral("http://elsewhere.test/"));
    // Both must happen while the box stays open: at least five timer ticks and both chunks
    // delivered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5 && notifications == 2; }));
    EXPECT_EQ(deepestLoop, outerLoop) << "ticks were delivered inside a nested event loop";
    EXPECT_TRUE(box->isVisible());

    // Answering the box lets the search go on to its end, which sets the Done panel.
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.isRunning(); }));
    EXPECT_EQ(view.panel1(), QStringLiteral("Done"));
}
