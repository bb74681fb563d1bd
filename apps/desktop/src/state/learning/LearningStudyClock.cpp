/*
 * Pairs the wall-clock time with the milliseconds since the first call, so monotonic readings
 * compare only within one process.
 */
#include "apps/desktop/src/state/learning/LearningStudyClock.h"

#include "core_domain/Clock.h"

#include <QElapsedTimer>

namespace zp {

LearningStudyInstant systemStudyInstant() {
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return {QDateTime::fromMSecsSinceEpoch(nowMillis()), steady.elapsed()};
}

} // namespace zp
