/*
 * Carries out the window's list and menu actions by calling the program's services through
 * m_program and showing their outcome in a box titled kTitle. Each action gets a text or request
 * from a service, and an empty text means there is nothing to show, so no box opens. Deleting a
 * file takes three steps in order: a delete request, a yes from the question box, then
 * confirmDelete, whose failure text is shown.
 */
#include "app/listactions.h"

#include "app/program.h"
#include "platform/dialogs.h"
#include "platform/downloadedfiles.h"
#include "platform/resultfinder.h"
#include "platform/shellopen.h"
#include "retrieval/verifiedsites.h"
#include "settings/settingscontroller.h"

namespace tunetrawl {

namespace {
const QString kTitle = QStringLiteral("TuneTrawl!");
}

QCoro::Task<> ListActions::tell(QString text)
{
    // An empty text opens no box, so a find with no message ends silently.
    if (!text.isEmpty())
        co_await m_program.dialogs().message(kTitle, MessageIcon::Information, text);
}

QCoro::Task<> ListActions::open(QString target)
{
    const ShellOpen::Result result = co_await m_program.shell().open(target);
    // The result's message is empty when the desktop took the target, and then nothing is shown.
    if (const QString message = result.message(); !message.isEmpty())
        co_await m_program.dialogs().message(kTitle, MessageIcon::Critical, message);
}

QCoro::Task<> ListActions::playDownloadedFile()
{
    const QString failure = co_await m_program.downloadedFiles().play();
    if (!failure.isEmpty())
        co_await m_program.dialogs().message(kTitle, MessageIcon::Critical, failure);
}

QCoro::Task<> ListActions::deleteDownloadedFile()
{
    const auto request = m_program.downloadedFiles().deleteRequest();
    // Without a request nothing is asked and nothing is deleted.
    if (!request)
        co_return;
    // Awaited into a variable: GCC 12 leaks the frame of a coroutine that awaits inside
    // an if condition.
    const bool yes = co_await m_program.dialogs().question(kTitle, request->question);
    if (!yes)
        co_return;
    if (const QString failure = m_program.downloadedFiles().confirmDelete(*request);
        !failure.isEmpty())
        co_await m_program.dialogs().message(kTitle, MessageIcon::Critical, failure);
}

QCoro::Task<> ListActions::openSelectedSite()
{
    VerifiedSites *sites = m_program.verifiedSites();
    // The verified sites are created by Program::startUp, so before that this does nothing.
    if (!sites)
        co_return;
    if (const QString site = sites->siteToOpen(); !site.isEmpty())
        co_await open(site);
}

void ListActions::removeSelectedSite()
{
    if (VerifiedSites *sites = m_program.verifiedSites())
        sites->removeSelected();
}

QCoro::Task<> ListActions::findNext()
{
    // The settings' findAll value is passed to the finder, and its message, if any, is shown as
    // information.
    const ResultFinder::Outcome outcome =
        m_program.finder().findNext(m_program.settings().findAll());
    co_await tell(outcome.message);
}

} // namespace tunetrawl
