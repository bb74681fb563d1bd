/*
 * Drives one session gate from a timer for as long as the object lives: construction opens the
 * gate and arms the first tick, destruction stops the timer and closes the gate.
 */
#include "apps/desktop/src/features/learning/LearningSessionTicker.h"

#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"

namespace zp {

namespace {

constexpr std::chrono::milliseconds kTick{1000};

} // namespace

LearningSessionTicker::LearningSessionTicker(ProviderContainer& container, LearningSessionFields fields,
                                             QObject* parent)
    : QObject(parent),
      fields_(std::move(fields)),
      timer_(container.read(learningStudyTimerProvider)),
      writer_(container.read(learningBackfillWriterProvider)) {
    setObjectName(QStringLiteral("learning-session-") + QString::fromStdString(fields_.planKey) +
                  QStringLiteral("-") + QString::fromStdString(fields_.sectionId));
    // The gate gets the timer and writer by reference, so the shared pointers must outlive it;
    // they are declared before gate_ and so destroyed after it.
    gate_ = std::make_unique<LearningSessionGate>(container.read(learningStudyClockProvider), *timer_, *writer_,
                                                  [this] { return fields_; });
    tick_ = makeUiTimer(this);
    // The seam's timers are one-shot: each tick arms the next.
    connect(tick_, &UiTimer::timeout, this, [this] {
        gate_->tick();
        tick_->start(kTick);
    });
    tick_->start(kTick);
}

LearningSessionTicker::~LearningSessionTicker() {
    tick_->stop();
    // Closed here, while fields_ is still alive, because the final check calls back into it.
    gate_->close();
}

} // namespace zp
