/*
 * Shows the selected date as a heading followed by one body: a progress bar, an error text, a line
 * for an empty day or a list of item rows. A change of the plan items or of the selected date
 * leads to rebuild(), which reads both providers afresh and builds the whole content again instead
 * of patching rows. The wording of times, sources and statuses comes from the helpers in
 * CalendarMonthModel, so the rows here only decide layout and tone.
 */
#include "apps/desktop/src/features/calendar/CalendarDayPlan.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/calendar/CalendarMonthModel.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

QWidget* planRow(const PlanItemData& item, const DensityMetrics& m, const AppLocalizations& l10n, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("calendar-day-plan-item-") + QString::fromStdString(item.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);

    // An item without a planned start takes the quieter tone, since its text only says that there
    // is no time.
    auto* time = new CalendarText(QStringLiteral("calendar-day-plan-time"),
                                  item.plannedStart ? &ThemeTokens::ink2 : &ThemeTokens::meta, row);
    time->setFont(monoFont(m.labelSize));
    time->setText(planTimeLabel(item, l10n));
    // The fixed width keeps the titles aligned: with the spacing of 8 each title starts at 100,
    // whether the time reads "09:05" or "09:05–10:30".
    time->setFixedWidth(92);
    line->addWidget(time, 0, Qt::AlignTop);

    // Done and cancelled items both get the dimmed title, but only a cancelled one is struck
    // through.
    const bool finished = item.status == "done" || item.status == "cancelled";
    auto* title = reviewLabel(QStringLiteral("calendar-day-plan-title-text"),
                              finished ? &ThemeTokens::meta : &ThemeTokens::ink, m.bodySize, row);
    QFont font = title->font();
    font.setStrikeOut(item.status == "cancelled");
    title->setFont(font);
    title->setWordWrap(true);
    title->setText(QString::fromStdString(item.title));
    line->addWidget(title, 1, Qt::AlignTop);

    auto* source = calendarLabel(QStringLiteral("calendar-day-plan-source"), &ThemeTokens::meta, m.labelSize, row);
    source->setText(planSourceLabel(item, l10n));
    line->addWidget(source, 0, Qt::AlignTop);

    const QString status = planStatusLabel(item.status, l10n);
    // An empty status text means there is nothing worth showing, so no label is made and the title
    // gets the width.
    if (!status.isEmpty()) {
        auto* label = calendarLabel(QStringLiteral("calendar-day-plan-status"),
                                    item.status == "done" ? &ThemeTokens::accentInk : &ThemeTokens::meta,
                                    m.labelSize, row);
        label->setText(status);
        line->addWidget(label, 0, Qt::AlignTop);
    }
    return row;
}

} // namespace

// column_ has to exist before the first rebuild(), which hands it to replaceContent. The closing
// call fills the widget without waiting for a provider to change.
CalendarDayPlan::CalendarDayPlan(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("calendar-day-plan"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    container_.listen(planItemsProvider, this, [this] { rebuild(); });
    container_.listen(selectedDateProvider, this, [this] { rebuild(); });
    rebuild();
}

void CalendarDayPlan::rebuild() {
    // content_ starts out null and is set nowhere else in this class, so this call has to come
    // before the widgets below, which take content_ as their parent.
    QVBoxLayout* column = replaceContent(content_, column_, this);
    const AppLocalizations& l10n = l10nOf(this);
    const DensityMetrics& m = calendarMetricsOf(this);

    auto* title = reviewLabel(QStringLiteral("calendar-day-plan-title"), &ThemeTokens::ink,
                              textSizeOf(this, &AppTextTheme::titleMedium, 16), content_, QFont::DemiBold);
    title->setFont(shellFont(this, ShellFace::display, textSizeOf(this, &AppTextTheme::titleMedium, 16), QFont::DemiBold));
    title->setText(l10n.calendarDayPlanTitle(QString::fromStdString(container_.read(selectedDateProvider))));
    column->addWidget(title);
    column->addSpacing(8);

    const auto items = container_.read(planItemsProvider);
    // value() is read only once loading and error are ruled out, so the order of these branches
    // matters.
    if (items.isLoading()) {
        column->addWidget(thinProgressBar(content_));
    } else if (items.hasError()) {
        auto* error = selectableErrorLabel(QStringLiteral("calendar-day-plan-error"), content_);
        error->setText(errorTextOf(items));
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, ThemeTokens::of(this).accentInk);
        error->setPalette(palette);
        column->addWidget(error);
    } else if (items.value().empty()) {
        auto* empty = calendarLabel(QStringLiteral("calendar-day-plan-empty"), &ThemeTokens::meta, m.labelSize, content_);
        empty->setText(l10n.calendarDayPlanEmpty());
        column->addWidget(empty);
    } else {
        const std::vector<PlanItemData> list = items.value();
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Rules go between rows only: three items get two rules, a single item none.
            if (i > 0) column->addWidget(new RuleLine(content_));
            column->addWidget(planRow(list[i], m, l10n, content_));
        }
    }
}

void CalendarDayPlan::changeEvent(QEvent* event) {
    // The labels hold finished strings, so a new language shows only after a rebuild. The content_
    // test skips events that arrive before the first build.
    if (event->type() == QEvent::LanguageChange && content_) rebuild();
    QWidget::changeEvent(event);
}

} // namespace zp
