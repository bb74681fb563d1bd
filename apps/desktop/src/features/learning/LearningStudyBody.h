#pragma once

#include "apps/desktop/src/state/learning/LearningHandout.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The handout text under the study view's section card: a loading or download message, a
// failure with a retry where another attempt can help, or the section's text. Only the newest
// load's answer is shown.
class LearningStudyBody : public QWidget {
    Q_OBJECT
public:
    LearningStudyBody(ProviderContainer& container, std::optional<LearningMaterialData> material, QString sectionId,
                      QString sectionTitle, QWidget* parent = nullptr);

    // Loads again unless the section, its title, the material and its downloaded copy are
    // all the same as before.
    void setFields(std::optional<LearningMaterialData> material, QString sectionId, QString sectionTitle);
    void reload();

    LearningStudyBodyPhase phase() const { return phase_; }
    const std::optional<LearningStudyBodyResult>& result() const { return result_; }

private:
    void show(QWidget* content);
    void rebuild();
    QWidget* message(const QString& text, const char* key, bool retry);

    ProviderContainer& container_;
    std::optional<LearningMaterialData> material_;
    QString sectionId_;
    QString sectionTitle_;
    std::uint64_t generation_ = 0;
    LearningStudyBodyPhase phase_ = LearningStudyBodyPhase::loading;
    std::optional<LearningStudyBodyResult> result_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace zp
