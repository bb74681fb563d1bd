#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace zp {

enum class LearningPageTab { manage, study };

struct LearningPageState {
    LearningPageTab tab = LearningPageTab::manage;
    std::optional<std::string> planId;
    std::optional<std::string> materialId;
    std::optional<std::string> sectionId; // the section the user opened explicitly

    bool operator==(const LearningPageState&) const = default;
};

// The learning page's tab and what is being studied; lives as long as the container, so
// leaving the page and coming back shows the same selection.
class LearningPageController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const LearningPageState& state() const { return state_; }

    void selectTab(LearningPageTab tab);
    void studyNow(const std::string& materialId, const std::string& planId);
    void openSection(const std::string& sectionId);

Q_SIGNALS:
    void stateChanged();

private:
    void replace(LearningPageState next);

    LearningPageState state_;
};

} // namespace zp
