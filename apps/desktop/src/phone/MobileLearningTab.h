#pragma once

#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;

namespace zp {

class MobileCardList;
class ProviderContainer;

// The phone's learning tab: this week's study, then one painted list of the active plans (a
// card each: its material's title, or the material id when none is listed; progress; the listed
// material count; whether it was studied this week), the favourites and the downloads. Card ids
// are "mobile-learning-plan-", "mobile-learning-favorite-" and "mobile-learning-downloaded-"
// followed by the row's id. It only reads; the sheets it opens write.
class MobileLearningTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileLearningTab(ProviderContainer& container, QWidget* parent = nullptr);

    void openMaterialSheet();
    // The sections sheet of a listed plan; nothing for one that is not listed.
    void openSections(const std::string& planId);
    void rebuild();
    MobileCardList* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // A downloaded file's size, read once per path.
    struct FileInfo {
        std::optional<qint64> size;
        bool missing = false;
    };
    const FileInfo& fileInfo(const QString& path);

    ProviderContainer& container_;
    QLabel* weekValue_;
    QLabel* todayValue_;
    MobileCardList* list_;
    std::set<std::string> followedPlans_;
    std::unordered_map<std::string, std::pair<std::string, std::string>> planTitles_; // id -> material id, title
    std::unordered_map<QString, FileInfo> files_;
    std::vector<LearningMaterialData> materials_;
    bool staleTexts_ = false;
};

} // namespace zp
