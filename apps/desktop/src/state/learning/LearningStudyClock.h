#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>

namespace zp {

// One reading of the study clock: the local wall-clock time, which files and labels a
// session, and a monotonic reading, which alone measures how long it ran. The two are read
// together so a sleep or a changed system time shows up as a step in one but not the other.
struct LearningStudyInstant {
    QDateTime local;
    std::int64_t monotonicMs = 0;
};

using LearningStudyClock = std::function<LearningStudyInstant()>;

// The process's local time and a steady reading that stands still while the machine sleeps.
LearningStudyInstant systemStudyInstant();

} // namespace zp
