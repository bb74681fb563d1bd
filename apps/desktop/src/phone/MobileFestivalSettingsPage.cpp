/*
 * Shows a checkbox row for each built-in festival and writes changes to the festival preferences.
 * The stored set names the festivals that are switched off, so a box is ticked when its key is
 * absent. A click writes to the repository, a success invalidates the preferences provider, and
 * refresh() then sets the boxes from what the provider holds. relabel() fills the fixed texts and
 * refresh() the parts that depend on data, so both are needed after construction and after a
 * language change.
 */
#include "apps/desktop/src/phone/MobileFestivalSettingsPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "core_data/calendar/Festivals.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A row whose whole face toggles its checkbox, as the box itself does.
class TapRow : public QWidget {
public:
    TapRow(const QString& key, QWidget* parent) : QWidget(parent) { setObjectName(key); }
    QCheckBox* check = nullptr;

protected:
    // Acts on a left-button release inside the row; sliding off before letting go cancels the tap.
    // A press on the box itself is handled by the box, so one tap does not toggle twice.
    void mouseReleaseEvent(QMouseEvent* event) override {
        // click() is used because it emits clicked, the signal the page saves on; setChecked()
        // would change the box without storing anything.
        if (check && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) check->click();
        QWidget::mouseReleaseEvent(event);
    }
};

// Shared by the single toggle and the select-all and select-none buttons, so that their failures
// carry the same tag and text.
GuardedAction writeAction() {
    return GuardedAction(QStringLiteral("mobile-festival-prefs"),
                         [](const AppLocalizations& l, const QString& e) { return l.mobileEntrySaveFailed(e); });
}

} // namespace

// The loading bar, the error label and the list share the body, and refresh() decides which of
// them is visible. Labels and buttons start with empty text, which relabel() fills at the end.
MobileFestivalSettingsPage::MobileFestivalSettingsPage(ProviderContainer& container, QWidget* parent)
    : MobileFullPage(QStringLiteral("mobile-festival-page"),
                     [](const AppLocalizations& l) { return l.mobileFestivalTitle(); }, parent),
      container_(container) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    loading_ = busyIndicator(this);
    body()->addWidget(loading_, 1, Qt::AlignCenter);
    loadError_ = mobile_ui::label({}, 12, t.meta, this, QStringLiteral("mobile-festival-load-error"));
    loadError_->setAlignment(Qt::AlignCenter);
    body()->addWidget(loadError_, 1, Qt::AlignCenter);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(4);
    subtitle_ = mobile_ui::label({}, 13, t.ink2, content, QStringLiteral("mobile-festival-subtitle"));
    column->addWidget(subtitle_);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    all_ = mobile_ui::button({}, QStringLiteral("mobile-festival-select-all"), content);
    none_ = mobile_ui::button({}, QStringLiteral("mobile-festival-select-none"), content);
    buttons->addWidget(all_, 1);
    buttons->addWidget(none_, 1);
    column->addLayout(buttons);
    column->addSpacing(8);
    // The rows appear in the order of builtInFestivals(). The map rows_ is sorted by key instead,
    // but serves just to update the rows, so its order does not show.
    for (const FestivalDefinition& festival : builtInFestivals()) {
        const std::string key = festival.key;
        auto* row = new TapRow(QStringLiteral("mobile-festival-row-") + qs(key), content);
        row->setMinimumHeight(44);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        Row r;
        r.check = new QCheckBox(row);
        r.check->setObjectName(QStringLiteral("mobile-festival-toggle-") + qs(key));
        // Links the row to its box; while check is null the row ignores taps.
        row->check = r.check;
        line->addWidget(r.check, 0, Qt::AlignVCenter);
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        r.name = mobile_ui::label({}, 14, t.ink, row, QStringLiteral("mobile-festival-name-") + qs(key));
        r.next = mobile_ui::label({}, 11, t.meta, row, QStringLiteral("mobile-festival-next-") + qs(key));
        text->addWidget(r.name);
        text->addWidget(r.next);
        line->addLayout(text, 1);
        column->addWidget(row);
        // setChecked() does not emit clicked, so refresh() can set the boxes without causing
        // writes. The key is captured by value because the lambda outlives this loop.
        connect(r.check, &QCheckBox::clicked, this, [this, key](bool on) { setFestivalEnabled(key, on); });
        rows_.emplace(key, r);
    }
    column->addStretch(1);
    list_ = addScrollList(QStringLiteral("mobile-festival-list"), content, 1);

    connect(all_, &QPushButton::clicked, this, [this] { setAllFestivals(true); });
    connect(none_, &QPushButton::clicked, this, [this] { setAllFestivals(false); });
    container_.listen(festivalPrefsProvider, this, [this] { refresh(); });
    // The next dates count from today, which moves on at midnight.
    container_.listen(todayProvider, this, [this] { refresh(); });
    // These two go through rows_, list_ and the buttons, so they must come after everything is
    // built.
    relabel();
    refresh();
}

// The box has already changed when a click arrives here, so the write is what may still fail. The
// provider is invalidated after a success, to be read anew by refresh().
void MobileFestivalSettingsPage::setFestivalEnabled(const std::string& key, bool enabled) {
    QPointer<MobileFestivalSettingsPage> self(this);
    const bool ok = writeAction().run(
        this, [&] { container_.read(repositoriesProvider)->festivalPref.setEnabled(key, enabled); });
    if (!self) return;
    if (ok) container_.invalidate(festivalPrefsProvider);
    // A refused write leaves the set unchanged, and the box must show it again.
    refresh();
}

// Passes the whole list in one setAll() call, so the provider is invalidated and the page
// refreshed once, not once per festival.
void MobileFestivalSettingsPage::setAllFestivals(bool enabled) {
    std::vector<std::pair<std::string, bool>> entries;
    for (const FestivalDefinition& festival : builtInFestivals()) entries.emplace_back(festival.key, enabled);
    QPointer<MobileFestivalSettingsPage> self(this);
    const bool ok = writeAction().run(this, [&] { container_.read(repositoriesProvider)->festivalPref.setAll(entries); });
    if (!self) return;
    if (ok) container_.invalidate(festivalPrefsProvider);
    refresh();
}

void MobileFestivalSettingsPage::refresh() {
    const auto prefs = container_.read(festivalPrefsProvider);
    loading_->setVisible(prefs.isLoading());
    loadError_->setVisible(prefs.hasError());
    list_->setVisible(prefs.hasData());
    // Without data the rows keep their last state; they are hidden, since the list is visible only
    // with data.
    if (!prefs.hasData()) return;
    const std::set<std::string> disabled = prefs.value();
    const AppLocalizations& l = L10nScope::of(this);
    const std::string today = container_.read(todayProvider);
    for (auto& [key, row] : rows_) {
        const QSignalBlocker quiet(row.check);
        row.check->setChecked(!disabled.count(key));
        // The date line is hidden when no next date is known, whether the result is missing or an
        // empty string.
        const auto next = nextOccurrence(key, today);
        row.next->setVisible(next && !next->empty());
        row.next->setText(next ? l.mobileFestivalNext(qs(*next)) : QString());
    }
}

void MobileFestivalSettingsPage::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    loadError_->setText(l.mobileContactsReadFailed());
    subtitle_->setText(l.mobileFestivalSubtitle());
    mobile_ui::setButtonText(all_, l.mobileFestivalSelectAll());
    mobile_ui::setButtonText(none_, l.mobileFestivalSelectNone());
    for (auto& [key, row] : rows_) row.name->setText(l.festivalLabel(qs(key)));
}

// refresh() is needed besides relabel() because the next-date line is a translated text built
// around the date.
void MobileFestivalSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        refresh();
    }
    MobileFullPage::changeEvent(event);
}

} // namespace zp
