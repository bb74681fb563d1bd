#pragma once

#include "apps/desktop/src/state/learning/LearningStudyClock.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "core_db/tables/LearningTables.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace zp {

class ProviderContainer;
class UiTimer;

enum class MobileLearningSessionMode { study, backfill };

// Records study of a plan: in study mode a stopwatch for one section, written as today's done
// item when stopped; in backfill mode a section, a date and minutes recorded afterwards. Both
// end in a done learning item and the section marked done for the plan.
class MobileLearningSessionSheet : public MobileSheet {
    Q_OBJECT
public:
    // section: the studied one (study mode); sections: the material's list (backfill mode).
    MobileLearningSessionSheet(ProviderContainer& container, MobileLearningSessionMode mode, std::string materialId,
                               std::string materialTitle, std::string planId,
                               std::optional<LearningSectionData> section, std::vector<LearningSectionData> sections,
                               QWidget* parent);

    MobileLearningSessionMode mode() const { return mode_; }
    // Whole seconds since Start by the study clock; 0 before it.
    int elapsedSeconds() const;

    void start();
    void stop();
    void chooseSection(const std::string& sectionId);
    void pickDate();
    void saveBackfill();

private:
    LearningStudyInstant now() const;
    void rebuild();
    void tick();
    void stopTicking();
    QString errorText();

    ProviderContainer& container_;
    MobileLearningSessionMode mode_;
    std::string materialId_;
    std::string materialTitle_;
    std::string planId_;
    std::optional<LearningSectionData> section_;
    std::vector<LearningSectionData> sections_;

    QString minutesText_ = QStringLiteral("15");
    std::optional<LearningStudyInstant> startedAt_;
    UiTimer* tick_ = nullptr;
    std::optional<std::string> chosenSection_;
    std::string date_;
    bool saved_ = false;
    int savedMinutes_ = 0;
    QString error_;
    bool busy_ = false;

    QPointer<QWidget> content_;
    QPointer<QLabel> elapsed_;
};

} // namespace zp
