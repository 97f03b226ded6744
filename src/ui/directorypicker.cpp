#include "ui/directorypicker.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace tunetrawl {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;

QString cleanDir(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

DirectoryPicker::DirectoryPicker(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    if (setPath(path) && m_path != before)
        Q_EMIT opened(m_path);
}

void DirectoryPicker::refresh()
{
    if (m_path.isEmpty())
        return;
    if (!QFileInfo(m_path).isDir()) {
        QString up = m_path;
        while (!QFileInfo(up).isDir() && up != QLatin1String("/"))
            up = QFileInfo(up).path();
        open(up);
        return;
    }
    const QString highlight = highlightedPath();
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
    for (QString p = m_path;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == QLatin1String("/") || QFileInfo(p).path() == p)
            break;
    }
    auto add = [&](const QString &path, const QString &name, int depth, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, path);
        if (path == highlight)
            setCurrentItem(item);
    };
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString &p = chain.at(depth);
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
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        const QString highlighted = highlightedPath();
        if (!highlighted.isEmpty())
            Q_EMIT deleteReleased(highlighted);
        return;
    }
    QListWidget::keyReleaseEvent(event);
}

} // namespace tunetrawl
