#pragma once

#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"

#include <QFrame>
#include <QWidget>

#include <optional>
#include <string>

class QToolButton;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The transient notice at the bottom of the window.
void learningNotice(QWidget* context, const QString& text);

// One material of the resource section: title, category, size, the progress of its first
// active plan, and add-to-plan, download and favourite.
class LearningMaterialCard : public QFrame {
    Q_OBJECT
public:
    LearningMaterialCard(ProviderContainer& container, LearningMaterialData material,
                         std::optional<std::string> categoryName, std::optional<LearningPlanData> activePlan,
                         QWidget* parent = nullptr);

    bool downloading() const { return downloading_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void restyle();
    void download();
    void toggleFavorite();
    void openDialog();

    ProviderContainer& container_;
    LearningMaterialData material_;
    std::optional<std::string> categoryName_;
    std::optional<LearningPlanData> activePlan_;
    bool hovered_ = false;
    bool downloading_ = false;
    QWidget* body_ = nullptr;
};

// The manage tab: the categories on the left and one card per material of the chosen one.
class LearningResourceSection : public QWidget {
    Q_OBJECT
public:
    explicit LearningResourceSection(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();

    ProviderContainer& container_;
    std::optional<std::string> selectedCategoryId_;
    QWidget* content_ = nullptr;
};

} // namespace zp
