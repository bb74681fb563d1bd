#pragma once

#include "tests/support/TempDir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <filesystem>
#include <string>

namespace zp::test {

// A real WebDAV server: "rclone serve webdav" over a temporary folder, on 127.0.0.1 and a
// port the server picks itself, with basic authentication.
class RcloneWebDav {
public:
    RcloneWebDav(std::string user = "zp", std::string password = "dav-secret")
        : user_(std::move(user)), password_(std::move(password)) {
        if (QStandardPaths::findExecutable("rclone").isEmpty()) return;
        std::filesystem::create_directories(root());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("rclone", {"serve", "webdav", QString::fromStdString(root().string()), "--addr", "127.0.0.1:0",
                                  "--user", QString::fromStdString(user_), "--pass", QString::fromStdString(password_),
                                  "--config", QString::fromStdString(dir_.file("none.conf").string()),
                                  // Tests also write into the folder directly; no stale listings.
                                  "--dir-cache-time", "0s"});
        if (!process_.waitForStarted(10000)) return;
        static const QRegularExpression started("started on (http://127\\.0\\.0\\.1:\\d+/)");
        QByteArray log;
        // Bounded: the server prints its address once it listens.
        for (int i = 0; i < 100 && url_.empty(); ++i) {
            if (!process_.waitForReadyRead(200) && process_.state() != QProcess::Running) break;
            log += process_.readAll();
            const auto match = started.match(QString::fromUtf8(log));
            if (match.hasMatch()) url_ = match.captured(1).toStdString();
        }
    }
    ~RcloneWebDav() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    RcloneWebDav(const RcloneWebDav&) = delete;
    RcloneWebDav& operator=(const RcloneWebDav&) = delete;

    bool running() const { return !url_.empty(); }
    const std::string& url() const { return url_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The folder the server shares.
    std::filesystem::path root() const { return dir_.file("share"); }

private:
    TempDir dir_;
    std::string user_, password_;
    QProcess process_;
    std::string url_;
};

} // namespace zp::test
