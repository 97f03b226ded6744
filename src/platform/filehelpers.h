#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tunetrawl {

// The file system operations the program needs, each reporting its outcome instead of
// failing loudly. Text files are UTF-8.
namespace FileHelpers {

// true for a file or a directory
bool exists(const QString &path);
bool isDirectory(const QString &path);
// Size in bytes of a file; -1 when it is missing or not a plain file.
qint64 fileSize(const QString &path);
// Deletes a file (never a directory); false when it could not.
bool removeFile(const QString &path);
// Creates one directory; false when it exists already or its parent is missing.
bool createDirectory(const QString &path);
// Removes an empty directory; false for a directory with contents, or a missing one.
bool removeDirectory(const QString &path);
// Appends each line followed by CR LF, creating the file when missing.
bool appendLines(const QString &path, const QStringList &lines);
// The lines of a text file without their ends (LF, CR LF or CR); nullopt when unreadable.
// A final line end does not start another (empty) line.
std::optional<QStringList> readLines(const QString &path);

} // namespace FileHelpers

} // namespace tunetrawl
