#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tunetrawl {

enum class ShellResult {
    Started,       // handed to the associated application (which may still fail on its own)
    NoApplication, // nothing is associated with this kind of file or address
    NotFound,      // the file does not exist
    Failed,        // any other failure (tools missing, hanging or failing)
};

// Hands a local file or an address to the desktop's associated application without
// waiting for it. The association is asked first (xdg-mime), because the opener cannot
// tell "no application" apart from its other failures; then the opener (xdg-open) is
// started detached. Both run from an argument vector, never through a shell.
class DesktopShell final
{
public:
    // The program paths are injectable so tests can stand in small scripts.
    explicit DesktopShell(QString mimeQueryProgram = QStringLiteral("xdg-mime"),
                          QString openerProgram = QStringLiteral("xdg-open"),
                          std::chrono::milliseconds queryTimeLimit = std::chrono::seconds(10));

    // `target`: a file path (absolute, or relative to the working directory) or an address
    // with a scheme ("http://…", "https://…", "ftp://…", any letter case). Like any C string
    // it ends at a character of code 0. The shell object may go away while this runs.
    QCoro::Task<ShellResult> open(QString target) const;

    // The MIME types asked for, most specific first ("x-scheme-handler/<scheme>" for an
    // address), and the argument handed to the opener; nullopt when the file is missing.
    struct Plan
    {
        QStringList mimeTypes;
        QString openerArgument;
    };
    static std::optional<Plan> plan(const QString &target);

private:
    QString m_mimeQuery;
    QString m_opener;
    std::chrono::milliseconds m_queryLimit;
};

} // namespace tunetrawl
