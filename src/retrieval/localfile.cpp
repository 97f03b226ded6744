#include "retrieval/localfile.h"

#include "platform/filehelpers.h"

#include <QFile>

#include <algorithm>

namespace tunetrawl {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

} // namespace

QString decodeFileName(const QString &linkFileName)
{
    // QUrl::fromPercentEncoding would also eat a "%" that is not followed by two hex digits.
    const QByteArray bytes = linkFileName.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1])
            && isHexDigit(bytes[i + 2])) {
            decoded += char(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2]));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return QString::fromUtf8(decoded);
}

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return false;
    // NUL would cut the path short; line breaks and other control characters name no
    // media file and would split the line-based lists the name is written to.
    return std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

std::optional<LocalFile> LocalFile::forLink(const QString &destDir, const QString &linkFileName)
{
    const QString name = decodeFileName(linkFileName);
    if (destDir.isEmpty() || !isSafeFileName(name))
        return std::nullopt;
    QString dir = destDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    // Without "/" and not "." or "..", the name cannot leave the directory.
    return LocalFile(name, dir + name);
}

LocalFile::LocalFile(QString name, QString path)
    : m_name(std::move(name)), m_path(std::move(path)), m_partPath(m_path + QStringLiteral(".part"))
{
}

bool LocalFile::exists() const { return FileHelpers::exists(m_path); }

qint64 LocalFile::partSize() const { return FileHelpers::fileSize(m_partPath); }

bool LocalFile::accept() const
{
    // QFile::rename never replaces an existing file.
    return !FileHelpers::exists(m_path) && QFile::rename(m_partPath, m_path);
}

void LocalFile::discardPart() const { FileHelpers::removeFile(m_partPath); }

} // namespace tunetrawl
