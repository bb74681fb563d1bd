#pragma once

#include "apps/desktop/src/features/learning/LearningListProviders.h"
#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"
#include "apps/desktop/src/features/learning/LearningRowList.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QVBoxLayout;

namespace zp {

class LearningTextButton;
class ProviderContainer;

// A button's width for a label at 13 px in the sans stack with a weight, padding included.
using LearningButtonMeasure = std::function<int(const QString& label, QFont::Weight weight)>;
int learningButtonWidth(const QString& label, QFont::Weight weight);

// The short names of the weekdays in the mask, Monday first, joined by " · ".
QString learningWeekdayText(const QStringList& names, std::int64_t mask);

// Shared frame of the rail lists: rebuilds its rows whenever what it watches changes.
class LearningRailList : public QWidget {
    Q_OBJECT
public:
    explicit LearningRailList(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    // Later, never from inside a button of the rows being replaced.
    void scheduleRebuild();
    virtual void fill(QVBoxLayout* rows) = 0;
    QWidget* box() const { return box_; }

    // A material list: its retry control, its empty note, or one painted list with a title and
    // buttons per row.
    using MaterialList = AsyncProvider<std::vector<LearningMaterialData>>;
    using RowButtons = std::function<std::vector<LearningRowList::Button>(const LearningMaterialData&)>;
    void fillMaterials(QVBoxLayout* rows, const MaterialList& provider, const QString& keyPrefix,
                       const QString& itemPrefix, const QString& emptyText, const RowButtons& buttons);

    ProviderContainer& container_;

private:
    void rebuild();

    QWidget* box_ = nullptr;
    bool pending_ = false;
};

// The learning rail's "Learning Plan": the active plans with study now and remove.
class LearningPlanSection : public LearningRailList {
    Q_OBJECT
public:
    explicit LearningPlanSection(ProviderContainer& container, LearningButtonMeasure measure = {},
                                 QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* rows) override;

private:
    LearningButtonMeasure measure_;
};

// Today's rail plan panel: each active plan with a Study button that opens the study tab on it.
class LearningPlanRailPanel : public LearningRailList {
    Q_OBJECT
public:
    LearningPlanRailPanel(ProviderContainer& container, std::function<void(const QString&)> go,
                          QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* rows) override;

private:
    std::function<void(const QString&)> go_;
};

class LearningDownloadedPanel : public LearningRailList {
    Q_OBJECT
public:
    explicit LearningDownloadedPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* rows) override;

private:
    void remove(const LearningMaterialData& material);
};

class LearningFavoritesPanel : public LearningRailList {
    Q_OBJECT
public:
    explicit LearningFavoritesPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void fill(QVBoxLayout* rows) override;
};

} // namespace zp
