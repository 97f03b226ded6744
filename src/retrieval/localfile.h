#pragma once

#include <QString>

#include <optional>

namespace tunetrawl {

// Where a retrieval puts one file: the destination directory followed by the link's
// file name with its %-escapes decoded. Data is written to "<name>.part" first and gets
// the final name only once it is complete and accepted, so a name in the destination
// directory always stands for a whole file.
class LocalFile final
{
public:
    // nullopt when the decoded name could name anything but a file directly inside
    // destDir: empty, ".", "..", holding "/", NUL or another control character (or
    // destDir itself is empty). A backslash is an ordinary character here.
    static std::optional<LocalFile> forLink(const QString &destDir, const QString &linkFileName);

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    const QString &partPath() const { return m_partPath; }

    bool exists() const;
    // Size of the partial file in bytes; -1 when it is missing.
    qint64 partSize() const;
    // Gives the partial file its final name; false (nothing renamed) when a file of that
    // name appeared meanwhile or the rename failed.
    bool accept() const;
    void discardPart() const;

private:
    LocalFile(QString name, QString path);

    QString m_name;
    QString m_path;
    QString m_partPath;
};

// "%41%20b" -> "A b"; sequences that are not %XX stay as they are.
QString decodeFileName(const QString &linkFileName);
bool isSafeFileName(const QString &name);

} // namespace tunetrawl
