#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_db/tables/LearningTables.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zp {

// How the learning screens open the material and study sheets; tests put recorders in.
struct MobileLearningSheetOpeners {
    // The new-material sheet; saved gets the title once a save went through.
    std::function<void(ProviderContainer&, QWidget* context, std::function<void(const QString& title)> saved)>
        openMaterial;
    // The study sheet: a section for a timed study, none and the section list for a backfill.
    std::function<void(ProviderContainer&, QWidget* context, bool study, const LearningMaterialData& material,
                       const std::string& planId, std::optional<LearningSectionData> section,
                       std::vector<LearningSectionData> sections)>
        openSession;
};
extern const Provider<MobileLearningSheetOpeners> mobileLearningSheetOpenersProvider;

// One plan's sections with their ticks, and the material's favourite, download and backfill
// buttons; follows the material list and the progress live.
class MobileLearningSectionsSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileLearningSectionsSheet(ProviderContainer& container, std::string planId, std::string materialId,
                                QString title, QWidget* parent);

    void toggleFavorite();
    void toggleDownload();
    void openReader(const std::string& sectionTitle);
    void openStudy(const std::string& sectionId);
    void openBackfill();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<LearningMaterialData> listedMaterial();
    // Archived materials included.
    std::optional<LearningMaterialData> material();
    std::vector<LearningSectionData> sections();
    void rebuild();
    void finish(const std::optional<QString>& result, const std::optional<QString>& error);

    ProviderContainer& container_;
    std::string planId_;
    std::string materialId_;
    QString title_;
    bool busy_ = false;
    std::optional<QString> result_;
    std::optional<QString> error_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> content_;
};

} // namespace zp
