#pragma once

#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// One active plan: its material's title (the material id when none is listed), progress, the
// listed material count and whether it was studied this week. A tap opens its sections on
// sheetHost, which outlives the card (cards are made again at each change of the lists).
class MobileLearningPlanCard : public QFrame {
    Q_OBJECT
public:
    MobileLearningPlanCard(ProviderContainer& container, const LearningPlanData& plan, QString title,
                           bool studiedThisWeek, int materialCount, QWidget* sheetHost, QWidget* parent);

    void openSections();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showProgress();

    ProviderContainer& container_;
    QPointer<QWidget> sheetHost_;
    LearningPlanData plan_;
    QString title_;
    bool studied_;
    int materialCount_;
    QLabel* line_;
    QWidget* bar_ = nullptr;
};

// A downloaded material: its path and the file's size, measured once when the row is made.
class MobileLearningDownloadedRow : public QWidget {
    Q_OBJECT
public:
    MobileLearningDownloadedRow(const LearningMaterialData& material, QWidget* parent);

private:
    std::optional<qint64> size_;
    bool missing_ = false;
};

// The phone's learning tab: this week's study, the active plans, favourites and downloads.
// It only reads; the sheets it opens write.
class MobileLearningTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileLearningTab(ProviderContainer& container, QWidget* parent = nullptr);

    void openMaterialSheet();
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the lists were last built from: they are built again only when it changes.
    struct Shown {
        std::vector<LearningSessionData> sessions;
        std::vector<LearningMaterialData> materials;
        std::vector<LearningPlanData> plans;
        std::string today;
        int plansState = 0; // 0 loaded, 1 loading, 2 failed
        QString plansError;
        const void* language = nullptr;
        bool operator==(const Shown&) const = default;
    };

    ProviderContainer& container_;
    std::optional<Shown> shown_;
    QLabel* weekValue_;
    QLabel* todayValue_;
    QVBoxLayout* listsLayout_;
    QPointer<QWidget> lists_;
};

} // namespace zp
