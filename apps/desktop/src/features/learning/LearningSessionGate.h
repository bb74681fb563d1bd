#pragma once

#include "apps/desktop/src/state/learning/LearningStudyClock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zp {

class LearningStudyTimer;
class LearningBackfillWriter;

struct LearningSessionFields {
    std::string planKey;
    std::string materialId;
    std::string sectionId;
    std::string title;
    std::int64_t minutes = 0;
};

// Times one visit of a study section and backfills it once it has lasted more than a
// minute. The owner calls tick() once a second and close() when the section goes away.
//
// Only the monotonic reading counts as study time. A tick whose wall-clock step and
// monotonic step differ by more than 2 s (the machine slept, the clock was set) or that
// comes more than 30 s after the one before ends the session at the last tick, written if it
// had passed the minute, and starts the timer entry again from now; so a gap is never study
// time. An entry begun on an earlier date starts again when a gate opens.
class LearningSessionGate {
public:
    using Fields = std::function<LearningSessionFields()>;
    LearningSessionGate(LearningStudyClock clock, LearningStudyTimer& timer, const LearningBackfillWriter& writer,
                        Fields fields);

    void tick();
    // The last check; a visit that passed the minute since the last tick is still written.
    void close();
    bool written() const { return written_; }

private:
    void check(const LearningStudyInstant& now);
    void restartAt(const LearningStudyInstant& now);

    LearningStudyClock clock_;
    LearningStudyTimer& timer_;
    const LearningBackfillWriter& writer_;
    Fields fields_;
    LearningStudyInstant lastTick_;
    bool written_ = false;
    bool closed_ = false;
};

} // namespace zp
