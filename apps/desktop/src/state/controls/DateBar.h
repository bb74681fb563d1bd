#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace zp {

class ProviderContainer;

// Shows the date sheet for the date and stores a picked date in selectedDateProvider; a
// cancelled sheet changes nothing. Returns when the sheet has closed.
void openDatePicker(ProviderContainer& container, QWidget* context, const QString& date);

// The bar above the Today page: "‹", the selected day's title (a click picks a date), "›",
// and a badge on a past ("Backfill") or a future ("Scheduled") day. It follows
// selectedDateProvider and todayProvider, so the badge moves at midnight.
class DateBar : public QWidget {
    Q_OBJECT
public:
    using PickDate = std::function<void(const QString& date)>;
    // Without onPickDate the title opens the date picker itself.
    explicit DateBar(ProviderContainer& container, PickDate onPickDate = {}, QWidget* parent = nullptr);

    // "2024-03-05 周二" / "2024-03-05 Tue"; the text alone when it is not a date.
    static QString titleOf(const QString& date, bool english);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    PickDate onPickDate_;
    QWidget* prev_;
    QWidget* title_;
    QWidget* next_;
    QLabel* badge_;
};

} // namespace zp
