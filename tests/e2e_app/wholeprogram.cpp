#include "wholeprogram.h"

#include "retrieval/retrievalqueue.h"
#include "search/searchrun.h"
#include "ui/setupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

namespace tunetrawl {

void WholeProgram::SetUp()
{
    ASSERT_TRUE(engine.start()) << engine.error().toStdString();
    test = std::make_unique<TestProgram>(TestProgram::Connections::Real,
                                         engine.value(QStringLiteral("SERVER_HOST")));
}

void WholeProgram::TearDown()
{
    // The window refers to the program; a retrieval still running ends with the program.
    window.reset();
}

WholeProgram::Engines WholeProgram::demoEngines() const
{
    const QString base = engine.httpBase();
    return {{QStringLiteral("Corvane Laboratories"), QStringLiteral("|"), 1},
            {QStringLiteral("Demo Engine One"), base + QStringLiteral("/engine1?q=|"), 1},
            {QStringLiteral("Demo Engine Two"), base + QStringLiteral("/engine2/search?p=|"), 1}};
}

void WholeProgram::openWindow(const Engines &engines)
{
    test->writeEngines(engines);
    // A program started after the list was written, as the real one would be.
    test->program = std::make_unique<Program>(test->environment(), test->dialogs);
    window = std::make_unique<MainWindow>(*test->program);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WholeProgram::restart()
{
    window->close();
    window.reset();
    test->program = std::make_unique<Program>(test->environment(), test->dialogs);
    window = std::make_unique<MainWindow>(*test->program);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QString WholeProgram::panel1() const
{
    return child<QLabel>("panel1")->text();
}

void WholeProgram::searchFor(const QString &text)
{
    auto *combo = child<QComboBox>("comboSearch");
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    combo->lineEdit()->selectAll(); // the box selects its text on entry; typing replaces it
    QTest::keyClicks(combo, text);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program().search().isRunning() && panel1() == u"Done"; },
                                kLimitMs))
        << panel1().toStdString();
}

QDialog *WholeProgram::openFileTypes()
{
    auto *tabs = child<QTabWidget>("SSTab1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QDialog *cfg = &window->setupDialog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cfg->isVisible(); }, kLimitMs));
    auto *cfgTabs = cfg->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    EXPECT_NE(cfgTabs, nullptr);
    if (cfgTabs)
        for (int i = 0; i < cfgTabs->count(); ++i)
            if (cfgTabs->tabText(i).contains(QStringLiteral("File Types")))
                QTest::mouseClick(cfgTabs->tabBar(), Qt::LeftButton, {}, cfgTabs->tabBar()->tabRect(i).center());
    return cfg;
}

void WholeProgram::clickInSetup(QDialog *cfg, QAbstractButton *option)
{
    if (option) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return option->isVisible(); }, kLimitMs));
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }
    QTest::mouseClick(cfg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cfg->isVisible() && window->isVisible(); }, kLimitMs));
}

void WholeProgram::chooseMediaType(const char *control)
{
    QDialog *cfg = openFileTypes();
    auto *option = cfg->findChild<QRadioButton *>(QLatin1String(control));
    ASSERT_NE(option, nullptr) << control;
    clickInSetup(cfg, option);
    ASSERT_TRUE(option && option->isChecked());
}

void WholeProgram::setFindEveryLink(bool on)
{
    QDialog *cfg = openFileTypes();
    auto *option = cfg->findChild<QCheckBox *>(QStringLiteral("chkEveryLink"));
    ASSERT_NE(option, nullptr);
    clickInSetup(cfg, option->isChecked() != on ? option : nullptr);
    ASSERT_EQ(option->isChecked(), on);
}

int WholeProgram::rowOf(const QString &link) const
{
    return program().tree().findText2(link);
}

QString WholeProgram::shown(QListView *view, int row)
{
    return view->model()->index(row, 0).data(Qt::DisplayRole).toString();
}

QString WholeProgram::hint(QListView *view, int row)
{
    return view->model()->index(row, 0).data(Qt::ToolTipRole).toString();
}

void WholeProgram::doubleClickRow(QListView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // A double-click is a click, then the second press that makes it double.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void WholeProgram::clickRow(QListView *view, int row, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

bool WholeProgram::waitForRetrievals()
{
    return QTest::qWaitFor([&] { return !program().queue().isRunning(); }, kLimitMs);
}

} // namespace tunetrawl
