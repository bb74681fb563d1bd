#pragma once

#include "core_data/mood/MoodRules.h"

#include <QWidget>

#include <optional>
#include <vector>

class QProgressBar;
class QVBoxLayout;

namespace zp {

class MoodCurveSection;
class MoodDimensionCard;
class ProviderContainer;
class ShellLabel;

// The page behind "mood": the selected day's five dimensions with the rated count and the
// mean, and the daily and weekly trends of the last 30 days. It only reads.
class MoodPage : public QWidget {
    Q_OBJECT
public:
    explicit MoodPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void relabel();

    ProviderContainer& container_;
    ShellLabel* title_;
    QProgressBar* loading_;
    ShellLabel* error_;
    ShellLabel* empty_;
    QWidget* body_;
    ShellLabel* dailyHeader_;
    ShellLabel* weeklyHeader_;
    std::vector<MoodDimensionCard*> cards_;
    ShellLabel* rated_;
    ShellLabel* average_;
    std::optional<std::vector<MoodDimensionScore>> shown_;
    MoodCurveSection* daily_;
    MoodCurveSection* weekly_;
};

// One dimension of the selected day: label, score, five dots and the description.
class MoodDimensionCard : public QWidget {
    Q_OBJECT
public:
    MoodDimensionCard(MoodDimensionDef def, QWidget* parent);
    void setScore(std::optional<int> score);
    // How many of the five dots are lit.
    int litDots() const;
    QString scoreText() const;
    // As tall as its wrapped texts need at its fixed width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    MoodDimensionDef def_;
    std::optional<int> score_;
    ShellLabel* label_;
    ShellLabel* score_label_;
    QWidget* dots_;
    ShellLabel* desc_;
};

// A trend chart of one period with its legend and first and last dates.
class MoodCurveSection : public QWidget {
    Q_OBJECT
public:
    MoodCurveSection(MoodPeriod period, QString baseKey, QWidget* parent);
    void setTitle(const QString& title);
    void showLoading();
    void showError(const QString& text);
    void showPoints(const std::vector<MoodDimensionPoint>& points);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    MoodPeriod period_;
    QString baseKey_;
    ShellLabel* title_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_;
    enum class State { loading, error, data } state_ = State::loading;
    QString error_;
    std::vector<MoodDimensionPoint> points_;
};

} // namespace zp
