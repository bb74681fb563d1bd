#pragma once

#include "apps/desktop/src/features/learning/LearningSessionGate.h"

#include <QObject>

#include <memory>

namespace zp {

class ProviderContainer;
class LearningBackfillWriter;
class LearningStudyTimer;
class UiTimer;

// The study view's session gate: ticks the gate once a second through the timer seam while a
// section is shown and runs its final check when it goes away. Clock, timer and writer are
// read once, when it is made.
class LearningSessionTicker : public QObject {
    Q_OBJECT
public:
    LearningSessionTicker(ProviderContainer& container, LearningSessionFields fields, QObject* parent = nullptr);
    ~LearningSessionTicker() override;

    // The title and minutes may change under the same gate; the check reads them as they are.
    void setFields(LearningSessionFields fields) { fields_ = std::move(fields); }
    const LearningSessionFields& fields() const { return fields_; }
    bool written() const { return gate_->written(); }

private:
    LearningSessionFields fields_;
    std::shared_ptr<LearningStudyTimer> timer_;
    std::shared_ptr<LearningBackfillWriter> writer_;
    std::unique_ptr<LearningSessionGate> gate_;
    UiTimer* tick_ = nullptr;
};

} // namespace zp
