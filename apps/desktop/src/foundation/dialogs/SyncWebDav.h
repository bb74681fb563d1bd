#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace zp {

// A machine code as displayed: four groups of four upper-case letters or digits joined by "-".
inline constexpr const char* kMachineCodePattern = "^[A-Z0-9]{4}(-[A-Z0-9]{4}){3}$";

// The root field's hint, the same in every language: an address, not a sentence. Its host is
// an example; scheme and path are those of a typical cloud server.
inline constexpr const char* kWebDavRootExample = "https://cloud.example.com/remote.php/dav/files/me/ZenPlot/";

// Case-sensitive, as displayed codes are upper case.
bool matchesMachineCodePattern(const QString& text);

// The trimmed text as an http or https address with a host; none for anything else, and for an
// address that carries a user name or password: credentials only ever come from the fields.
// A query or fragment is refused too: the root names a folder, and every file goes under it.
std::optional<QUrl> parseWebDavRoot(const QString& text);
// Why such a root was refused, so the page can say so.
bool webDavRootHasQueryOrFragment(const QString& text);

} // namespace zp
