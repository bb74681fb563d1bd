#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace zp {

class ProviderContainer;

// One tab of the learning page's strip: rounded top corners, an indicator bar along the top
// edge while selected.
class LearningTab : public QAbstractButton {
    Q_OBJECT
public:
    LearningTab(const QString& key, const QString& indicatorKey, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont labelFont() const;

    QWidget* indicator_ = nullptr;
    bool selected_ = false;
};

// The route "learning": the manage and study tabs over the resource section or the study
// view. The tab lives in the page state, so leaving and coming back shows the same tab.
class LearningPage : public QWidget {
    Q_OBJECT
public:
    explicit LearningPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showTab();
    void retitle();
    void restyle();

    ProviderContainer& container_;
    QWidget* strip_ = nullptr;
    LearningTab* manage_ = nullptr;
    LearningTab* study_ = nullptr;
    QWidget* content_ = nullptr;
    int shownTab_ = -1;
};

} // namespace zp
