#pragma once

#include "platform/itemlist.h"

#include <QByteArray>
#include <QList>

namespace tunetrawl {

// The text form of an ItemList: UTF-8, one item per line, caption TAB text2 TAB number TAB
// icon, control characters escaped (documented in README.md, "List file format").
namespace ListFileFormat {

// Appends the line of `item`, its line end included; `first` marks the file's first line.
void appendLine(QByteArray &out, const ListItem &item, bool first);
// The items of a file's contents; lines that do not parse are skipped. Contents that are
// not valid UTF-8 are read as Windows-1252.
QList<ListItem> parse(const QByteArray &data);

} // namespace ListFileFormat

} // namespace tunetrawl
