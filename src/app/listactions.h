#pragma once

#include <QCoroTask>
#include <QString>

namespace tunetrawl {

class Program;

// What the user does on the window's small lists and menu entries that ask or tell
// something: playing and deleting downloaded files, opening and removing verified FTP
// sites, "Find &Next". Kept out of the window so it runs (and is tested) without widgets.
class ListActions final
{
public:
    explicit ListActions(Program &program) : m_program(program) {}

    // Double-click on lstFiles: the current file goes to the desktop's player.
    QCoro::Task<> playDownloadedFile();
    // Delete on lstFiles: asks, then deletes the file and its entry.
    QCoro::Task<> deleteDownloadedFile();
    // Double-click on lstSites: the selected site goes to the desktop's FTP program.
    QCoro::Task<> openSelectedSite();
    // Delete on lstSites: removes the selected entry and saves the list at once.
    void removeSelectedSite();
    // "Find &Next" (F3): the next match of the last find text.
    QCoro::Task<> findNext();
    // Shows the desktop's answer when it had no program for `target` (or refused it).
    QCoro::Task<> open(QString target);

private:
    QCoro::Task<> tell(QString text);

    Program &m_program;
};

} // namespace tunetrawl
