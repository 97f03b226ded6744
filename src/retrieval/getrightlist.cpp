/*
 * Keeps the GetRight list file in the application directory. Every operation first finds the
 * existing files whose name matches kListName in any letter case. It then appends to the first,
 * hands the first out, or removes them all.
 */
#include "retrieval/getrightlist.h"

#include "platform/filehelpers.h"

#include <QDir>
#include <QStringList>

namespace tunetrawl {

namespace {

const QString kListName = QString::fromUtf16(kGetRightListName);

QStringList listFilesIn(const QString &appDir)
{
    QStringList found;
    const QDir dir(appDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // Every case variant is collected, since a case-sensitive file system may hold more than
        // one.
        if (name.compare(kListName, Qt::CaseInsensitive) != 0)
            continue;
        // The spelling the program writes comes first.
        if (name == kListName)
            found.prepend(dir.filePath(name));
        else
            found.append(dir.filePath(name));
    }
    return found;
}

// A line break inside a link would split its entry and shift every entry after it.
QString oneLine(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

QString GetRightListPath(const QString &appDir)
{
    const QStringList found = listFilesIn(appDir);
    // With no match, a new file gets the exact spelling kListName.
    return found.isEmpty() ? QDir(appDir).filePath(kListName) : found.first();
}

bool AddToGetRightList(const QString &appDir, const QString &destDir, const QString &fileName,
                       const QString &link)
{
    // Both text lines go through oneLine() first; the empty string adds the blank line that closes
    // an entry.
    return FileHelpers::appendLines(
        GetRightListPath(appDir),
        {QStringLiteral("URL: ") + oneLine(link),
         QStringLiteral("Filename: ") + oneLine(destDir + fileName) + QStringLiteral(".GetRight"),
         QString()});
}

GetRightExport ExportGetRightList(const QString &appDir)
{
    const QStringList found = listFilesIn(appDir);
    // With no list the path is empty, so only the message is shown.
    if (found.isEmpty())
        return {QString(), QStringLiteral("No list to export.")};
    return {found.first(), QStringLiteral("File Exported, Please Run GetRight to View Entries.")};
}

void DeleteGetRightList(const QString &appDir)
{
    // Every spelling found is removed, not only the first.
    for (const QString &path : listFilesIn(appDir))
        FileHelpers::removeFile(path);
}

} // namespace tunetrawl
