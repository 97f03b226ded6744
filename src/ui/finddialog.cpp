/*
 * Builds a small fixed-size dialog that searches through a ResultFinder. Its text box is seeded
 * from the finder's last find text and writes every edit back to it; the FIND ALL box is passed
 * outward through findAllChanged. OK runs findFromDialog, which hands the text and option to the
 * finder and relays any message through messageRequested. It then either accepts or relabels OK as
 * Next, so later presses search again. openOver offsets the dialog from the main window, opens it
 * window-modal and lets it delete itself on close.
 */
#include "ui/finddialog.h"

#include "platform/resultfinder.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tunetrawl {

namespace {

constexpr double kClientWidth = 3270, kClientHeight = 1485;
constexpr double kOffsetFromMainWindow = 500;

} // namespace

FindDialog::FindDialog(ResultFinder &finder, bool findAll, QWidget *parent)
    : QDialog(parent), m_finder(finder)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find!"));
    setFixedSize(toPixels(kClientWidth), toPixels(kClientHeight));
    // The controls sit at fixed places made for a small dialog font: the label's text
    // must end before the text box begins.
    if (font().pointSizeF() > 8) {
        QFont small = font();
        // The font is only ever made smaller, never larger.
        small.setPointSize(8);
        setFont(small);
    }

    auto *lblSearch = new QLabel(QStringLiteral("Search for "), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSearch->setGeometry(twipsRect(120, 240, 3015, 615));

    m_txtSearch = new QLineEdit(this);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setAccessibleName(QStringLiteral("Search for"));
    m_txtSearch->setGeometry(twipsRect(960, 240, 2175, 285));
    lblSearch->setBuddy(m_txtSearch);

    m_chkAll = new QCheckBox(QStringLiteral("FIND ALL"), this);
    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    m_chkAll->setAccessibleName(QStringLiteral("FIND ALL"));
    m_chkAll->setGeometry(twipsRect(2040, 600, 1095, 195));

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setAccessibleName(QStringLiteral("OK"));
    m_cmdOK->setGeometry(twipsRect(720, 960, 975, 375));
    m_cmdOK->setDefault(true); // Enter in the text box acts as OK

    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(QStringLiteral("Cancel"));
    cmdCancel->setGeometry(twipsRect(1800, 960, 975, 375));
    // Otherwise Cancel could become the default button when it has focus; with this off, Enter
    // keeps pressing OK.
    cmdCancel->setAutoDefault(false);

    // Seeded before textChanged is connected, so this first text is not written back to the
    // finder.
    m_txtSearch->setText(m_finder.lastFindText());
    m_txtSearch->selectAll();
    // Set before toggled is connected, so the starting state emits no findAllChanged.
    m_chkAll->setChecked(findAll);

    connect(m_txtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_finder.setLastFindText(text); });
    connect(m_chkAll, &QCheckBox::toggled, this, &FindDialog::findAllChanged);
    connect(m_cmdOK, &QPushButton::clicked, this, &FindDialog::findFromDialog);
    connect(cmdCancel, &QPushButton::clicked, this, &FindDialog::reject);
    // Escape closes the dialog: QDialog rejects on it.
}

FindDialog::~FindDialog() = default;

FindDialog *FindDialog::openOver(QWidget *mainWindow, ResultFinder &finder, bool findAll)
{
    auto *dialog = new FindDialog(finder, findAll, mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (mainWindow) {
        const int offset = toPixels(kOffsetFromMainWindow);
        // Offset from the top-level window's frame corner: a main window at (100, 50) with an
        // offset of 33 pixels puts the dialog at (133, 83).
        dialog->move(mainWindow->window()->frameGeometry().topLeft() + QPoint(offset, offset));
    }
    dialog->open(); // window-modal: no nested event loop
    return dialog;
}

bool FindDialog::findAll() const
{
    return m_chkAll->isChecked();
}

void FindDialog::findFromDialog()
{
    const bool all = findAll();
    const ResultFinder::Outcome outcome = m_finder.findText(m_txtSearch->text(), all);
    if (!outcome.message.isEmpty())
        Q_EMIT messageRequested(outcome.message);
    // No match, or FindAll (which handles every match in one call), ends the dialog; a single
    // match with FindAll off keeps it open.
    if (!outcome.found || all) {
        accept();
        return;
    }
    // Only the label changes: the next press runs the same findText call again with the current
    // text.
    m_cmdOK->setText(QStringLiteral("Next"));
    m_cmdOK->setAccessibleName(QStringLiteral("Next"));
}

} // namespace tunetrawl
