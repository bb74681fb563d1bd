#pragma once

#include "core_db/tables/LearningTables.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The downloaded handout of a material, cut to one section, as plain text blocks; without a
// local file, the material's summary and source and a download button. A full page over the
// window with a back button.
class MobileLearningReaderPage : public QDialog {
    Q_OBJECT
public:
    MobileLearningReaderPage(ProviderContainer& container, std::string materialId, QString sectionTitle,
                             QWidget* parent);

    // Reads the material and its file again.
    void reload();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Payload {
        std::optional<LearningMaterialData> material;
        std::optional<QString> text;
        bool missing = false;
    };
    Payload load() const;
    void rebuild();
    void buildWithBody(QVBoxLayout* column, QWidget* body, const LearningMaterialData& material, const QString& text);
    void buildWithoutBody(QVBoxLayout* column, QWidget* body, const LearningMaterialData& material);
    void download();

    ProviderContainer& container_;
    std::string materialId_;
    QString sectionTitle_;
    QLabel* title_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
    std::optional<Payload> payload_;
    QString loadError_;
    bool busy_ = false;
    QString error_;
};

} // namespace zp
