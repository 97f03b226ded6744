#pragma once

#include <QListWidget>
#include <QString>

namespace tunetrawl {

// A directory picker: the opened directory's ancestors, the directory itself and
// its subdirectories, one per line, each row (picture and name) indented by depth. A double-click or Enter
// opens the highlighted directory; releasing Delete asks to remove it.
class DirectoryPicker final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryPicker)
public:
    explicit DirectoryPicker(QWidget *parent = nullptr);

    // The opened directory, without a trailing "/" (except the root).
    QString path() const { return m_path; }
    // Opens `path` without emitting opened(); false when it is not a directory.
    bool setPath(const QString &path);
    // Lists the file system again. When the opened directory has gone, its nearest
    // existing ancestor is opened (and opened() emitted).
    void refresh();
    // The highlighted entry's full path, or the empty text.
    QString highlightedPath() const;

Q_SIGNALS:
    // The user (or a refresh) opened another directory.
    void opened(const QString &path);
    void deleteReleased(const QString &highlightedPath);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void open(const QString &path);
    void fill(const QString &highlight);

    QString m_path;
};

} // namespace tunetrawl
