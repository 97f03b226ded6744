#pragma once

#include <QString>

#include <array>
#include <string_view>

namespace tunetrawl {

// Replies of FTP servers that answer but will not serve the file now (full, out of
// credits, going down; also the two missing-file texts). Such a server stays usable.
// Index 0 is unused.
inline constexpr std::array<std::string_view, 13> kBusyReplies = {
    "",
    "No more users allowed",
    "No more connections allowed in your class/group/account",
    "Too many users - please try again later",
    "TOO MANY CONNECTIONS ON THIS ACCOUNT",
    "File /d:/ftp/mp3/uploadz/green_da.mp3 not found",
    "Sorry, insufficient credit for download - upload first",
    ": No such file or directory",
    "Please try again later...",
    "Sorry, server is going down - please try again later...",
    "Sorry, maximum number of simultaneous users reached",
    "Download limit exeeded. Please upload and try again",
    "Insufficient credits. Please upload",
};

// The error code a failed FTP retrieval reports. Code 255 = busy.
inline constexpr int kBusyCode = 255;

struct ReplyOutcome
{
    int errorCode = 0;
    // The server's text to show in the status bar; empty: leave the panel as it is.
    QString panelText;
};

// Judges the server's last reply after a failed retrieval (errorCode != 0): the reply's
// number becomes the error code, a busy text makes it 255, and the reply's first line
// without its number is the text to show. With errorCode 0 nothing changes.
ReplyOutcome removeFromList(const QString &reply, int errorCode);

} // namespace tunetrawl
