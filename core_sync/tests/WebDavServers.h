#pragma once

// Real WebDAV servers for the transport tests, each on a free loopback port with Basic
// credentials and its files in a temporary folder; stopped when the fixture goes away.

#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zp::test {

class WebDavServer {
public:
    virtual ~WebDavServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(2000);
            }
        }
    }

    const std::string user = "zenplot";
    const std::string password = "s3cret pass";

    QUrl root() const { return QUrl(QString("http://127.0.0.1:%1/").arg(port_)); }
    quint16 port() const { return port_; }
    // Where the server keeps the files of the share.
    std::filesystem::path files() const { return dir_.path() / "share"; }
    const std::string& failure() const { return failure_; }

protected:
    static quint16 freePort() {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) return 0;
        return probe.serverPort();
    }

    // Bounded: the server either listens within ten seconds or counts as failed to start. A
    // server that ends at once may have lost its port to another test, so it gets a new one
    // twice more.
    bool start(const QString& program, const std::function<QStringList()>& arguments) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) port_ = freePort();
            failure_.clear();
            process_.setProcessChannelMode(QProcess::MergedChannels);
            process_.start(program, arguments());
            if (!process_.waitForStarted(5000)) return fail("cannot start " + program.toStdString());
            QDeadlineTimer deadline(10000);
            bool ended = false;
            while (!deadline.hasExpired() && !ended) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port_);
                if (socket.waitForConnected(200)) return true;
                // Between attempts, wait on the process itself: it may have given up.
                ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(20);
            }
            if (!ended) return fail(program.toStdString() + " never listened: " + process_.readAll().toStdString());
            fail(program.toStdString() + " ended: " + process_.readAll().toStdString());
        }
        return false;
    }

    bool fail(std::string why) {
        failure_ = std::move(why);
        return false;
    }

    TempDir dir_;
    quint16 port_ = freePort();
    QProcess process_;
    std::string failure_;
};

class RcloneServer : public WebDavServer {
public:
    static constexpr const char* program = "/usr/bin/rclone";
    RcloneServer() {
        std::filesystem::create_directories(files());
        start(program, [this] {
            return QStringList{"serve", "webdav", QString::fromStdString(files().string()), "--addr",
                               QString("127.0.0.1:%1").arg(port_), "--user", QString::fromStdString(user), "--pass",
                               QString::fromStdString(password), "--dir-cache-time", "0s", "--config",
                               QString::fromStdString((dir_.path() / "rclone.conf").string())};
        });
    }
};

class ApacheServer : public WebDavServer {
public:
    static constexpr const char* program = "/usr/sbin/apache2";
    ApacheServer() {
        namespace fs = std::filesystem;
        fs::create_directories(files());
        fs::create_directories(dir_.path() / "lock");
        // Started as root it serves as www-data, which must reach and write the share.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        const bool asRoot = geteuid() == 0;
        if (asRoot)
            if (passwd* pw = getpwnam("www-data"))
                for (const fs::path& p : {files(), dir_.path() / "lock"})
                    if (::chown(p.c_str(), pw->pw_uid, pw->pw_gid) != 0) fail("cannot hand the share to www-data");
        const QByteArray sha = QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha1);
        std::ofstream(dir_.path() / "htpasswd") << user << ":{SHA}" << sha.toBase64().toStdString() << "\n";
        start(program, [this, asRoot] {
            writeConfig(asRoot);
            return QStringList{"-f", QString::fromStdString((dir_.path() / "httpd.conf").string()), "-DFOREGROUND"};
        });
    }

private:
    void writeConfig(bool asRoot) {
        const std::string modules = "/usr/lib/apache2/modules/";
        std::ofstream conf(dir_.path() / "httpd.conf");
        conf << "ServerRoot \"" << dir_.path().string() << "\"\n"
             << "ServerName 127.0.0.1\n"
             << "Listen 127.0.0.1:" << port_ << "\n"
             << "PidFile \"" << (dir_.path() / "httpd.pid").string() << "\"\n"
             << "ErrorLog \"" << (dir_.path() / "error.log").string() << "\"\n"
             << "LogLevel warn\n";
        for (const char* m : {"mpm_event", "authz_core", "authn_core", "authn_file", "authz_user", "auth_basic", "dav",
                              "dav_fs"})
            conf << "LoadModule " << m << "_module " << modules << "mod_" << m << ".so\n";
        if (asRoot) conf << "User www-data\nGroup www-data\n";
        conf << "DavLockDB \"" << (dir_.path() / "lock" / "DavLock").string() << "\"\n"
             << "DocumentRoot \"" << files().string() << "\"\n"
             << "<Directory \"" << files().string() << "\">\n"
             << "  Dav On\n  AuthType Basic\n  AuthName zenplot\n"
             << "  AuthUserFile \"" << (dir_.path() / "htpasswd").string() << "\"\n"
             << "  Require valid-user\n</Directory>\n";
    }
};

enum class WebDavServerKind { rclone, apache };

inline const char* programOf(WebDavServerKind kind) {
    return kind == WebDavServerKind::rclone ? RcloneServer::program : ApacheServer::program;
}

inline std::unique_ptr<WebDavServer> startWebDavServer(WebDavServerKind kind) {
    if (kind == WebDavServerKind::rclone) return std::make_unique<RcloneServer>();
    return std::make_unique<ApacheServer>();
}

inline std::string nameOf(WebDavServerKind kind) { return kind == WebDavServerKind::rclone ? "rclone" : "apache"; }

} // namespace zp::test
