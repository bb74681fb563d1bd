/*
 * Compares the monotonic and wall clocks on each tick to decide whether the visit went on or was
 * broken, and hands a long enough stretch to the writer once. The start instants live in the
 * timer, keyed by plan, material and section, so check() looks its start up there each time, while
 * lastTick_ marks how far the visit is known to have run.
 */
#include "apps/desktop/src/features/learning/LearningSessionGate.h"

#include "apps/desktop/src/state/learning/LearningBackfillWriter.h"
#include "apps/desktop/src/state/learning/LearningStudyTimer.h"

#include <cstdlib>

namespace zp {

namespace {

constexpr std::int64_t kClockSkewMs = 2000;
constexpr std::int64_t kTickGapMs = 30000;
constexpr std::int64_t kThresholdSeconds = 60;

} // namespace

LearningSessionGate::LearningSessionGate(LearningStudyClock clock, LearningStudyTimer& timer,
                                         const LearningBackfillWriter& writer, Fields fields)
    : clock_(std::move(clock)), timer_(timer), writer_(writer), fields_(std::move(fields)) {
    const LearningStudyInstant now = clock_();
    const LearningSessionFields f = fields_();
    timer_.start(now, f.planKey, f.materialId, f.sectionId);
    const auto start = timer_.startOf(f.planKey, f.materialId, f.sectionId);
    if (start && start->local.date() < now.local.date()) timer_.restart(now, f.planKey, f.materialId, f.sectionId);
    lastTick_ = now;
}

void LearningSessionGate::restartAt(const LearningStudyInstant& now) {
    const LearningSessionFields f = fields_();
    timer_.restart(now, f.planKey, f.materialId, f.sectionId);
    written_ = false;
}

void LearningSessionGate::tick() {
    if (closed_) return;
    const LearningStudyInstant now = clock_();
    const std::int64_t steady = now.monotonicMs - lastTick_.monotonicMs;
    const std::int64_t wall = lastTick_.local.msecsTo(now.local);
    // A clock set five minutes ahead between ticks 1 s apart gives wall 301000 against steady
    // 1000. A tick 40 s late on both clocks differs by 0, so only the second test catches it.
    if (std::llabs(wall - steady) > kClockSkewMs || steady > kTickGapMs) {
        // Must come before restartAt(), which replaces the start that this check measures from.
        check(lastTick_);
        restartAt(now);
    } else {
        check(now);
    }
    lastTick_ = now;
}

void LearningSessionGate::close() {
    if (closed_) return;
    // Has to run before closed_ is set, as tick() returns at once on a closed gate.
    tick();
    closed_ = true;
}

void LearningSessionGate::check(const LearningStudyInstant& now) {
    if (written_) return;
    const LearningSessionFields f = fields_();
    const auto start = timer_.startOf(f.planKey, f.materialId, f.sectionId);
    if (!start) return;
    // The division drops the remainder: 60999 ms counts as 60 and is not enough, 61000 ms is.
    if ((now.monotonicMs - start->monotonicMs) / 1000 <= kThresholdSeconds) return;
    // Set before the write, so a tick during the write cannot start a second one.
    written_ = true;
    writer_.writeInBackground(now.local, f.materialId, f.sectionId, f.minutes, start->local, f.title);
}

} // namespace zp
