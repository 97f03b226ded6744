/*
 * Wraps Qt file calls so that each reports success as a flag, a size or an optional value, and
 * rejects an empty path before touching the file system. Text goes out and comes back as UTF-8,
 * and lines are split by hand so that LF, CR LF and a lone CR all end a line.
 */
#include "platform/filehelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunetrawl {

namespace FileHelpers {

bool exists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

bool isDirectory(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    // Both a missing path and a directory give -1, so a result of 0 always means an existing,
    // empty file.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return -1;
    return info.size();
}

bool removeFile(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

bool createDirectory(const QString &path) { return !path.isEmpty() && QDir().mkdir(path); }

bool removeDirectory(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    return QDir().rmdir(path);
}

bool appendLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    // All lines go out in one write, and the call succeeds only if every byte was written and the
    // flush worked.
    return file.write(bytes) == bytes.size() && file.flush();
}

std::optional<QStringList> readLines(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QString text = QString::fromUtf8(bytes);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one line end: "a\r\nb" gives "a" and "b", with no empty line between
        // them.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line end becomes a line of its own. For "a\n", start equals n, so the
    // result is just "a".
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace FileHelpers

} // namespace tunetrawl
