#pragma once

#include "platform/desktopshell.h"

#include <QCoroTask>
#include <QString>

#include <functional>


namespace tunetrawl {

class AppState;
class MainView;

// The program's one way of handing a file or an address to the desktop's "Open" action
// (play a downloaded file, open a web site, an FTP site or the export list).
//
// Only web and FTP addresses (http, https, ftp) and regular files inside the destination
// or the application directory are handed on: targets come from web pages, and a link
// must never start an arbitrary local program or document.
//
// Usage (the caller shows the message, if any):
//     const ShellOpen::Result r = co_await shell.open(target);
//     if (!r.message().isEmpty()) showMessage(r.message());
class ShellOpen final
{
    Q_DISABLE_COPY_MOVE(ShellOpen)
public:
    enum class Outcome {
        Started,       // handed to the associated application
        NoApplication, // nothing is associated with this kind of file or address
        Refused,       // not a target the program hands on (see above)
        NotFound,      // the file does not exist
        Failed,        // any other failure of the desktop's tools
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString target; // the target as handed on (shortened, see open())
        // The text to show the user, empty when the outcome is silent (every outcome
        // but NoApplication).
        QString message() const;
    };

    // Stands in for the desktop (tests); it receives the target after all checks.
    using Opener = std::function<QCoro::Task<ShellResult>(QString target)>;

    // `state` supplies the two directories at the time of each call; `view` gets the busy
    // pointer while the desktop is asked. Both must outlive every call, and so must this
    // object. An empty opener uses the real DesktopShell.
    ShellOpen(const AppState &state, MainView &view, Opener opener = {});

    // Cuts the target at a character of code 0 and drops any text before an "FTP://"
    // (any letter case), then hands it on if it is allowed.
    QCoro::Task<Result> open(QString target);

    // The shortening open() applies; callers that keep the target may want to see it.
    static QString shortened(const QString &target);
    // Whether a (shortened) target may be handed on at all.
    bool isAllowed(const QString &target) const;

private:
    void setBusy(bool on);

    const AppState &m_state;
    MainView &m_view;
    Opener m_opener;
    int m_busyDepth = 0;
    bool m_busyBefore = false;
};

} // namespace tunetrawl
