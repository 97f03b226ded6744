#pragma once

#include <QString>

namespace tunetrawl {

class AppState;
class ItemList;
class MainView;
class Setup;

// Name of the maker's own search server in the engine list.
inline constexpr QStringView kServerEngineName = u"Corvane Laboratories";

// The search text as it goes into request addresses and back into the search box:
// every blank becomes "+", nothing else is changed or encoded.
QString plusTerms(QString text);

// The address requested for an engine: the template with `terms` in place of its first
// "|", then the first "_" of the result overwritten by the first character of `terms`.
// Characters of `terms` that would end or split the query ("#", "&", "%", "=") or that
// an address cannot hold are percent-encoded (UTF-8); the "+" of blanks stays.
QString requestAddress(const QString &addressTemplate, const QString &terms);

// Builds the maker's server template for the chosen view and media type into the
// current address and appends its entry to the request list (lstTemp). `host` is the
// server's host and optional port.
void AddServerRequest(AppState &app, MainView &view, Setup &setup, ItemList &requests,
                      const QString &host);

} // namespace tunetrawl
