#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

namespace zp {

// Hands an address to the desktop; answers whether the desktop accepted it.
using OpenUrlFunction = std::function<bool(const QUrl&)>;

// The one door to the user's browser and file manager. Web addresses must be https with a
// host, so nothing a file or a peer supplied can start a local program; local paths go only
// through openFolder.
class DesktopOpener {
public:
    // Without a function, QDesktopServices::openUrl; tests pass a recorder.
    explicit DesktopOpener(OpenUrlFunction open = {});

    static bool isOpenableWebAddress(const QUrl& url);

    bool openWebAddress(const QString& address) const;
    // Creates the folder with any missing parents, then shows it in the file manager.
    bool openFolder(const std::filesystem::path& folder) const;
    // A document of ours (.md, .markdown, .txt, .pdf) inside the folder opens with the
    // desktop's handler for its type; anything else only shows the folder it is in, so a
    // downloaded program is never started.
    bool openDocument(const std::filesystem::path& file, const std::filesystem::path& folder) const;

    // Whether the path, with links and ".." resolved, lies below the folder.
    static bool isInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

private:
    OpenUrlFunction open_;
};

} // namespace zp
