#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>


namespace tunetrawl {

class AppState;
class ItemList;
class MainView;

class ShellOpen;

// The downloaded files list (lstFiles): plain file names of retrieved files in the
// destination directory, added by retrieval, played with a double-click and deleted with
// the Delete key. The frame caption counts the entries as of the last addition.
//
// Deleting takes two steps because the user is asked in between:
//     if (auto request = files.deleteRequest()) {
//         const bool yes = co_await askYesNo(request->question);
//         if (yes)
//             if (QString failure = files.confirmDelete(*request); !failure.isEmpty())
//                 co_await showMessage(failure);
//     }
class DownloadedFiles final
{
    Q_DISABLE_COPY_MOVE(DownloadedFiles)
public:
    // Which retrieval added the file: they word the frame caption differently.
    enum class AddedBy { Ftp, Http };

    struct DeleteRequest
    {
        QString name;     // the entry
        QString path;     // destination directory + name, as it was when asked
        QString question; // "Delete <name> ?"
    };

    // All must outlive this object.
    DownloadedFiles(ItemList &files, const AppState &state, MainView &view, ShellOpen &shell);

    // After a successful retrieval: lists the name unless it is listed already and
    // rewrites the frame caption with the new count. false when it was listed.
    bool add(const QString &name, AddedBy by);

    // Double-click: opens the current file with the desktop. Returns the message to show,
    // empty for none (also when no entry is current).
    QCoro::Task<QString> play();

    // Delete key, first step: the question to ask, or nullopt when no entry is current.
    std::optional<DeleteRequest> deleteRequest() const;
    // Second step, after the user answered Yes: deletes the file and removes its entry,
    // the first remaining entry becoming current. Returns the message to show when the
    // file could not be deleted (the entry then stays), empty otherwise. The frame caption
    // is left as it was.
    QString confirmDelete(const DeleteRequest &request);

private:
    ItemList &m_files;
    const AppState &m_state;
    MainView &m_view;
    ShellOpen &m_shell;
};

} // namespace tunetrawl
