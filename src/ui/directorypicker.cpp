/*
 * Shows a directory as a flat list shaped like a tree: the root first, each ancestor down to the
 * opened directory, then its subdirectories one level deeper. Each item stores its full path and
 * depth in custom roles, and IndentDelegate reads the depth to shift the painted row and widen its
 * size hint. setPath cleans the path and rebuilds the list with fill. open does the same but emits
 * opened only when the directory really changed; double-click, Enter and refresh all go through
 * open.
 */
#include "ui/directorypicker.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace tunetrawl {

namespace {
// Roles above Qt::UserRole, so they don't collide with Qt's own item data.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kDepthRole = Qt::UserRole + 2;

// Indents a whole row by its depth, folder picture and name together, as a tree does.
class IndentDelegate final : public QStyledItemDelegate
{
public:
    IndentDelegate(int step, QObject *parent) : QStyledItemDelegate(parent), m_step(step) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    // Depth times step: with a step of 12, a depth-3 row is shifted 36 pixels.
    int indent(const QModelIndex &index) const { return index.data(kDepthRole).toInt() * m_step; }

    int m_step;
};

QString cleanDir(const QString &path)
{
    // Made absolute first, then cleaned of "." and ".." and any trailing "/", so equal directories
    // compare equal in open().
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

DirectoryPicker::DirectoryPicker(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The indent step is three quarters of the small icon size, but at least 8 pixels; 16-pixel
    // icons give 12.
    setItemDelegate(new IndentDelegate(std::max(8, style()->pixelMetric(QStyle::PM_SmallIconSize) * 3 / 4), this));
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { open(item->data(kPathRole).toString()); });
}

bool DirectoryPicker::setPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    m_path = cleanDir(path);
    fill(m_path);
    return true;
}

void DirectoryPicker::open(const QString &path)
{
    const QString before = m_path;
    // Reopening the directory already shown refills the list but emits nothing.
    if (setPath(path) && m_path != before)
        Q_EMIT opened(m_path);
}

void DirectoryPicker::refresh()
{
    if (m_path.isEmpty())
        return;
    if (!QFileInfo(m_path).isDir()) {
        QString up = m_path;
        // Climbs one parent at a time until a directory exists or "/" is reached.
        while (!QFileInfo(up).isDir() && up != QLatin1String("/"))
            up = QFileInfo(up).path();
        open(up);
        return;
    }
    const QString highlight = highlightedPath();
    // Keeps the highlight on the same row after the rebuild if that directory still exists;
    // otherwise the opened directory is highlighted.
    fill(QFileInfo(highlight).isDir() ? highlight : m_path);
}

QString DirectoryPicker::highlightedPath() const
{
    const QListWidgetItem *item = currentItem();
    return item ? item->data(kPathRole).toString() : QString();
}

void DirectoryPicker::fill(const QString &highlight)
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QStringList chain; // the root first, the opened directory last
    // Ends at "/" or at a path whose parent is itself, so each root stops the loop: "/home/a"
    // gives "/", "/home", "/home/a".
    for (QString p = m_path;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == QLatin1String("/") || QFileInfo(p).path() == p)
            break;
    }
    auto add = [&](const QString &path, const QString &name, int depth, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, name, this);
        item->setData(kPathRole, path);
        item->setData(kDepthRole, depth);
        if (path == highlight)
            setCurrentItem(item);
    };
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString &p = chain.at(depth);
        // The root row shows its full path, since a root has no file name.
        add(p, depth == 0 ? p : QFileInfo(p).fileName(), depth, openIcon);
    }
    const QDir dir(m_path);
    const QStringList subdirs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subdirs)
        add(dir.filePath(name), name, int(chain.size()), closedIcon);
}

void DirectoryPicker::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        open(highlightedPath());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryPicker::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat releases are skipped, so holding Delete signals once. The event is consumed even
    // when nothing is highlighted.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        const QString highlighted = highlightedPath();
        if (!highlighted.isEmpty())
            Q_EMIT deleteReleased(highlighted);
        return;
    }
    QListWidget::keyReleaseEvent(event);
}

} // namespace tunetrawl
