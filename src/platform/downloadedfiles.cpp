#include "platform/downloadedfiles.h"

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/shellopen.h"

#include <QFile>
#include <QFileInfo>

namespace tunetrawl {

namespace {

// Entries are plain names; anything else would point outside the destination directory.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

DownloadedFiles::DownloadedFiles(ItemList &files, const AppState &state, MainView &view, ShellOpen &shell)
    : m_files(files), m_state(state), m_view(view), m_shell(shell)
{
}

bool DownloadedFiles::add(const QString &name, AddedBy by)
{
    if (m_files.findCaption(name) >= 0)
        return false;
    m_files.append(name);
    const QString count = QString::number(m_files.count());
    m_view.setFilesCaption(by == AddedBy::Ftp ? QStringLiteral("Files Downloaded (") + count + QLatin1Char(')')
                                              : QStringLiteral("Files (") + count + QLatin1Char(')'));
    return true;
}

QCoro::Task<QString> DownloadedFiles::play()
{
    const int current = m_files.currentIndex();
    if (current < 0)
        co_return QString();
    const ShellOpen::Result result = co_await m_shell.open(m_state.destDir + m_files.caption(current));
    co_return result.message();
}

std::optional<DownloadedFiles::DeleteRequest> DownloadedFiles::deleteRequest() const
{
    const int current = m_files.currentIndex();
    if (current < 0)
        return std::nullopt;
    const QString name = m_files.caption(current);
    return DeleteRequest{name, m_state.destDir + name, QStringLiteral("Delete ") + name + QStringLiteral(" ?")};
}

QString DownloadedFiles::confirmDelete(const DeleteRequest &request)
{
    // The list may have changed while the question was up: act on the entry by its name.
    const int index = m_files.findCaption(request.name);
    if (index < 0)
        return {};

    bool deleted = false;
    if (isPlainName(request.name)) {
        deleted = QFile::remove(request.path);
        if (!deleted) {
            // A file that is already gone counts as deleted, or its entry could never go.
            const QFileInfo file(request.path);
            deleted = !file.exists() && !file.isSymLink();
        }
    }
    if (!deleted)
        return QStringLiteral("Unable to Delete File : ") + request.name + QStringLiteral(" !");

    m_files.remove(index);
    if (m_files.count() > 0)
        m_files.setCurrentIndex(0);
    return {};
}

} // namespace tunetrawl
