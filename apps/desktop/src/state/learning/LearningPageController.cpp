/*
 * Holds the page selection and announces changes through one private step that stores the new
 * state before emitting, so slots read the new values.
 */
#include "apps/desktop/src/state/learning/LearningPageController.h"

namespace zp {

void LearningPageController::selectTab(LearningPageTab tab) {
    // The current tab again is no change at all, so nothing rebuilds.
    if (tab == state_.tab) return;
    LearningPageState next = state_;
    next.tab = tab;
    replace(std::move(next));
}

void LearningPageController::studyNow(const std::string& materialId, const std::string& planId) {
    // Clears the section, which belonged to the earlier selection.
    replace({.tab = LearningPageTab::study, .planId = planId, .materialId = materialId, .sectionId = std::nullopt});
}

// Plan and material stay as they are.
void LearningPageController::openSection(const std::string& sectionId) {
    LearningPageState next = state_;
    next.tab = LearningPageTab::study;
    next.sectionId = sectionId;
    replace(std::move(next));
}

void LearningPageController::replace(LearningPageState next) {
    state_ = std::move(next);
    Q_EMIT stateChanged();
}

} // namespace zp
