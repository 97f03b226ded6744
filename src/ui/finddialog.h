#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tunetrawl {

class ResultFinder;

// frmFind: finds text in the results tree. OK finds; with FindAll off and a match the
// dialog stays open and OK turns into "Next", each further press selecting the next
// match. Nothing found, or FindAll on, closes it. Every change of the text is kept by the
// finder (for "Find Next" and the setting "LastFind").
class FindDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindDialog)
public:
    // `findAll`: the FindAll option as it is now. The text box starts with the finder's
    // last find text, wholly selected, so typing replaces it.
    FindDialog(ResultFinder &finder, bool findAll, QWidget *parent = nullptr);
    ~FindDialog() override;

    // "&Find": a new dialog, window-modal over `mainWindow` and placed just below and to
    // the right of its top-left corner; it destroys itself when closed. Connect its
    // signals right after this returns.
    static FindDialog *openOver(QWidget *mainWindow, ResultFinder &finder, bool findAll);

    bool findAll() const;

Q_SIGNALS:
    // The user ticked or cleared "FIND ALL": the program's FindAll option follows it.
    void findAllChanged(bool on);
    // A message for the user (title "TuneTrawl!", OK, information icon).
    void messageRequested(const QString &text);

private:
    void findFromDialog();

    ResultFinder &m_finder;
    QLineEdit *m_txtSearch = nullptr;
    QCheckBox *m_chkAll = nullptr;
    QPushButton *m_cmdOK = nullptr;
};

} // namespace tunetrawl
