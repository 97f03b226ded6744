#pragma once

#include <QString>

namespace tunetrawl {

// The list of tried links handed to the GetRight download manager: "TuneTrawl.grx" in
// the application directory, its name matched in any letter case. Each entry is three
// lines ending in CR LF: "URL: " + link, "Filename: " + destination directory + file
// name + ".GetRight", and an empty line.

inline constexpr char16_t kGetRightListName[] = u"TuneTrawl.grx";

// The list file in appDir: an existing one whatever its letter case, else the path a new
// one gets.
QString GetRightListPath(const QString &appDir);

// Appends one entry, creating the file when missing; false when it could not be written.
bool AddToGetRightList(const QString &appDir, const QString &destDir, const QString &fileName,
                       const QString &link);

struct GetRightExport
{
    // The list to hand to the desktop; empty when there is none.
    QString path;
    // What to tell the user once it has been handed over (or that there was none).
    QString message;
};
// What an export does: open `path` with the desktop when it is set, show `message`, and
// once the user has closed the message, DeleteGetRightList.
GetRightExport ExportGetRightList(const QString &appDir);

// Removes the list in any letter case (start-up and after an export).
void DeleteGetRightList(const QString &appDir);

} // namespace tunetrawl
