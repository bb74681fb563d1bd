#pragma once

#include "apps/desktop/src/phone/MobileSheet.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QPointer>

#include <array>
#include <chrono>
#include <optional>
#include <string>

class QPlainTextEdit;

namespace zp {

class ProviderContainer;
class UiTimer;

// The morning brief (read only) over today's review texts, saved while the user types.
// Only learning, good and improve are written, and only when they changed since the last
// save, so the other review columns keep whatever another device put there.
class MobileReviewSheet : public MobileSheet {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds autosaveDelay{700};

    MobileReviewSheet(ProviderContainer& container, QWidget* parent);
    ~MobileReviewSheet() override;

    // Closing saves a pending edit once.
    void done(int result) override;

private:
    void rebuildStandup();
    void showDayLog();
    void seed(const DayLogData& log);
    void setFields(const ReviewTexts& texts);
    ReviewTexts typed() const;
    void scheduleSave();
    // Writes the typed texts to the log when they differ from the last save; false on failure.
    bool persist(const std::string& id, QWidget* context);
    void flush(QWidget* context);

    ProviderContainer& container_;
    QVBoxLayout* standupLayout_;
    QPointer<QWidget> standup_;
    QLabel* reviewState_;
    QWidget* reviewBox_;
    QLabel* error_;
    std::array<QPlainTextEdit*, 3> fields_{};
    std::optional<std::string> seededId_;
    ReviewTexts saved_; // what the row holds as far as the sheet knows
    UiTimer* timer_;
    std::string pendingId_;
    bool seeding_ = false;
    bool flushed_ = false;
};

} // namespace zp
