#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace zp::test {

// Local time is Asia/Shanghai (UTC+8) while this lives, whatever the machine's zone.
class ShanghaiTime {
public:
    ShanghaiTime() : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    ~ShanghaiTime() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ShanghaiTime(const ShanghaiTime&) = delete;
    ShanghaiTime& operator=(const ShanghaiTime&) = delete;

private:
    QByteArray old_;
    bool had_;
};

} // namespace zp::test
