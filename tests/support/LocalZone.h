#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace zp::test {

// Local time is the given zone while this lives, whatever the machine's zone.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray old_;
    bool had_;
};

// Asia/Shanghai (UTC+8).
class ShanghaiTime : public LocalZone {
public:
    ShanghaiTime() : LocalZone("Asia/Shanghai") {}
};

} // namespace zp::test
