#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// Under the Today grid: the habits with a done check-in on the selected date, in creation
// order; nothing while none is done or the lists are not at hand. The chips wait for the first
// paint of the page around them (or of the marks themselves): under the grid they are below
// the first frame, and a day of many habits has as many chips.
class TodayHabitMarks : public QWidget {
    Q_OBJECT
public:
    explicit TodayHabitMarks(ProviderContainer& container, QWidget* parent = nullptr);

    // Chips waiting for that first paint.
    std::size_t chipsLeft() const { return pending_.size(); }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void painted();
    void makeChips();

    ProviderContainer& container_;
    QVBoxLayout* column_;
    QPointer<QWidget> chips_;
    // Key and name of each chip not made yet.
    std::vector<std::pair<QString, QString>> pending_;
    bool waiting_ = true;
    bool queued_ = false;
    // Followed for the selected date: its done marks.
    QMetaObject::Connection sumsFollow_;
    std::string sumsDate_;
};

} // namespace zp
