#pragma once

#include <QWidget>

#include <map>
#include <string>

class QLabel;
class QVBoxLayout;

namespace zp {

class AppLocalizations;
class ProviderContainer;

// The habits due on the date bar's day, each with a box that records or removes that day's
// check-in; future days are read-only.
class HabitsPage : public QWidget {
    Q_OBJECT
public:
    HabitsPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QLabel* title_;
    QLabel* date_;
    QLabel* futureHint_;
    QVBoxLayout* boxLayout_;
    QWidget* box_;
};

// "Mon" … "Sun" / "周一" … "周日"; empty when the text is no date.
QString weekdayLabelOf(const QString& isoDate, const AppLocalizations& l10n);
// "次" reads "times" in English; any other unit is shown as it is.
QString habitDisplayUnit(const QString& unit, const AppLocalizations& l10n);
// "Target 2.5 times" / "目标 2.5次".
QString habitTargetText(double count, const QString& unit, const AppLocalizations& l10n);

} // namespace zp
