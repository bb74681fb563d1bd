/*
 * Builds the settings page and keeps it in step with three sources: the page state, which decides
 * the tab and the status line; the preferences and priority mode, which decide the selected chips
 * and hours; and the language, which decides the texts. A tap writes a value or changes the state,
 * and the display follows through render() or showControls(). Tabs are built when first shown and
 * then kept hidden, except sync, which is deleted on leaving. Texts inside built tabs come from
 * stored labelers that relabel() runs again on a language change.
 */
#include "apps/desktop/src/features/settings/SettingsPage.h"

#include "apps/desktop/src/features/about/AboutPage.h"
#include "apps/desktop/src/features/settings/SnapshotsTab.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/PlaceholderPage.h"
#include "apps/desktop/src/features/about/AboutPage.h"
#include "apps/desktop/src/features/settings/SettingsControls.h"
#include "apps/desktop/src/features/settings/SettingsPageState.h"
#include "apps/desktop/src/features/settings/SnapshotsTab.h"
#include "apps/desktop/src/features/sync/SyncPage.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/features/calendar/ContactEventSettingsPanel.h"
#include "apps/desktop/src/features/calendar/FestivalSettingsPanel.h"
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zp {

namespace {

using L = const AppLocalizations&;
using Prefs = const AppPreferences&;

// Ids that match no line get the about title, so a new tab needs its own line here. The same text
// serves the tab chip and the section title in buildTab().
QString tabLabel(const QString& id, L l) {
    if (id == "appearance") return l.sectionAppearance();
    if (id == "system") return l.sectionSystem();
    if (id == "plan") return l.sectionPlanWindow();
    if (id == "other") return l.sectionOther();
    if (id == "festival") return l.settingsTabFestival();
    if (id == "contacts") return l.settingsTabContacts();
    if (id == "snapshots") return l.sectionSnapshots();
    if (id == "sync") return l.syncTitle();
    return l.aboutTitle();
}

// The embedded pages bring their own titles.
// The snapshots tab and the about page bring their own titles.
bool hasSectionTitle(const QString& id) { return id != "sync" && id != "about" && id != "snapshots"; }

// The font is looked up from the parent, not from the new label. The text stays empty until
// relabel() or a labeler fills it, and an empty key leaves the object name unset.
ShellLabel* text(const QString& key, TokenRole colour, double size, QWidget* parent, int weight = QFont::Normal,
                 ShellFace face = ShellFace::ui) {
    auto* label = new ShellLabel(QString(), colour, parent);
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(shellFont(parent, face, size, weight));
    return label;
}

QWidget* chipLine(QWidget* parent, const QString& key = {}) {
    auto* line = new QWidget(parent);
    if (!key.isEmpty()) line->setObjectName(key);
    new FlowLayout(line, 8, 8);
    return line;
}

// Installs the new layout on w, so w must not have a layout yet; the constructor gets its titles
// widget back through parentWidget().
QVBoxLayout* columnOf(QWidget* w, int spacing) {
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// Any id other than the two tested gives the about page. buildTab() handles the six other tabs
// itself, so only snapshots, sync and about are left for this.
QWidget* settingsTabContent(const QString& id, ProviderContainer& container, QWidget* parent) {
    if (id == "snapshots") return new SnapshotsTab(container, parent);
    if (id == "sync") return new SyncPage(container, {}, parent);
    return new AboutPage(container, parent);
}

// The two ids are spelled differently, "sync" without a slash and "/about" with one. Others give
// an empty string, on which openRoute() leaves the selected tab as it is.
QString settingsTabForRoute(const QString& navId) {
    if (navId == "sync") return QStringLiteral("sync");
    if (navId == "/about") return QStringLiteral("about");
    return {};
}

// The state is a child of the page, has the page as its view, and settles the first tab before any
// widget exists. The title, footnote and tab chips are created without text, which the closing
// relabel() supplies, so it can't be dropped even though render() has already labelled the first
// tab.
SettingsPage::SettingsPage(ProviderContainer& container, const QString& initialTab, QWidget* parent)
    : QWidget(parent), container_(container), state_(new SettingsPageState(container, initialTab, this)) {
    setObjectName(QStringLiteral("settings-page"));
    auto* column = columnOf(this, 12);
    title_ = text(QStringLiteral("settings-title"), &ThemeTokens::ink, 22, this, QFont::DemiBold, ShellFace::display);
    subtitle_ = text(QStringLiteral("settings-subtitle"), &ThemeTokens::meta, 13, this);
    subtitle_->setWordWrap(true);
    auto* titles = columnOf(new QWidget(this), 2);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    column->addWidget(titles->parentWidget());

    QWidget* tabRow = chipLine(this, QStringLiteral("settings-tabs"));
    for (const QString& id : SettingsPageState::tabIds()) {
        auto* chip = new SettingsChip({id, QString()}, tabRow);
        chip->setObjectName(QStringLiteral("settings-tab-") + id);
        // The tap only asks the state; the chip's selection and the content follow in render()
        // through changed. Tapping the current tab changes nothing, as selectTab() refuses it.
        connect(chip, &ChipButton::tapped, this, [this, id] { state_->selectTab(id); });
        tabRow->layout()->addWidget(chip);
        tabChips_[id] = chip;
    }
    column->addWidget(tabRow);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("settings-content"));
    contentColumn_ = columnOf(content, 0);
    column->addWidget(content);

    status_ = text(QStringLiteral("settings-status"), &ThemeTokens::accentInk, 13, this, QFont::Medium);
    status_->setWordWrap(true);
    column->addWidget(status_);
    footnote_ = text(QStringLiteral("settings-footnote"), &ThemeTokens::faint, 12, this);
    footnote_->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(footnote_);
    column->addStretch(1);

    connect(state_, &SettingsPageState::changed, this, &SettingsPage::render);
    container_.listen(currentPreferencesProvider, this, [this] { showControls(); });
    container_.listen(priorityDisplayModeProvider, this, [this] { showControls(); });
    render();
    relabel();
    // After the first frame, as the entry's command may take a while.
    QMetaObject::invokeMethod(state_, &SettingsPageState::loadBootState, Qt::QueuedConnection);
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::openRoute(const QString& navId) {
    const QString tab = settingsTabForRoute(navId);
    if (!tab.isEmpty()) state_->selectTab(tab);
}

// A tab kept hidden is returned too; null means it was not built yet or, for sync, that it was
// deleted on leaving.
QWidget* SettingsPage::tabContent(const QString& id) const {
    auto it = tabs_.find(id);
    return it == tabs_.end() ? nullptr : it->second.data();
}

// Runs the labeler at once, so a tab built long after the last relabel() has its texts, and then
// keeps it for language changes. The guard must die no later than the widgets the labeler captures
// as bare pointers: once it is gone, relabel() drops the entry instead of calling it.
void SettingsPage::label(QObject* guard, Labeler labeler) {
    labeler(l10nOf(this));
    labelers_.emplace_back(guard, std::move(labeler));
}

// Can run any number of times, as it derives everything from the state. Going from appearance to
// plan, for example, hides the first tab, builds plan or finds it in tabs_, and shows it; coming
// back to appearance shows the same widget again with no rebuild.
void SettingsPage::render() {
    const QString& current = state_->tab();
    for (auto& [id, chip] : tabChips_) chip->setSelected(id == current);
    for (auto it = tabs_.begin(); it != tabs_.end();) {
        if (it->first == current || !it->second) {
            ++it;
            continue;
        }
        // The sync page runs a server while shown; leaving its tab ends it.
        if (it->first == "sync") {
            delete it->second.data();
            it = tabs_.erase(it);
            continue;
        }
        it->second->hide();
        ++it;
    }
    // operator[] adds a null entry for a tab seen for the first time. The reference stays valid
    // while buildTab() runs, as inserting into a std::map doesn't move its entries.
    QPointer<QWidget>& shown = tabs_[current];
    if (!shown) {
        shown = buildTab(current);
        contentColumn_->addWidget(shown);
    }
    shown->show();

    // The switch exists only after the system tab was built, and it stays disabled until the boot
    // entry has been read, since its position means nothing before that.
    if (bootSwitch_) {
        bootSwitch_->setEnabled(state_->bootStateLoaded());
        // Without the blocker, setChecked() would emit toggled and the handler in systemTab()
        // would write the entry again.
        const QSignalBlocker block(bootSwitch_.data());
        bootSwitch_->setChecked(state_->launchOnBoot());
    }
    status_->setText(settingsStatusText(state_->status(), l10nOf(this)));
    status_->setVisible(state_->status() != SettingsStatus::none);
}

void SettingsPage::relabel() {
    const AppLocalizations& l = l10nOf(this);
    title_->setText(l.settingsTitle());
    subtitle_->setText(l.settingsSubtitle());
    footnote_->setText(l.settingsFootnote());
    for (auto& [id, chip] : tabChips_) chip->setLabel(tabLabel(id, l));
    // Dropped before the loop below, since a labeler whose guard is gone would reach through
    // pointers to deleted widgets.
    std::erase_if(labelers_, [](const auto& entry) { return entry.first.isNull(); });
    for (auto& [guard, labeler] : labelers_) labeler(l);
    status_->setText(settingsStatusText(state_->status(), l));
}

// Marks chips and hours from the stored values alone, so after a failed write it still shows what
// is in force. Called by both listeners, by buildTab() for new controls and by planTab() after a
// write; controls of tabs not built yet are absent or null and are skipped.
void SettingsPage::showControls() {
    const AppPreferences prefs = container_.read(currentPreferencesProvider);
    const auto mode = container_.read(priorityDisplayModeProvider);
    // Quadrants while the mode loads or cannot be read.
    const PriorityDisplayMode shownMode = mode.hasData() ? mode.value() : PriorityDisplayMode::quadrant;
    for (const ValueChip& v : valueChips_)
        if (v.chip) v.chip->setSelected(v.selected(prefs, shownMode));
    if (planStart_) planStart_->setHour(prefs.dailyStartHour);
    if (planEnd_) planEnd_->setHour(prefs.dailyEndHour);
}

void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

QWidget* SettingsPage::buildTab(const QString& id) {
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("settings-tab-content-") + id);
    auto* column = columnOf(tab, 8);
    if (hasSectionTitle(id)) {
        auto* title = text(QStringLiteral("settings-section-title"), &ThemeTokens::ink2, 16, tab, QFont::DemiBold);
        label(title, [title, id](L l) { title->setText(tabLabel(id, l)); });
        column->addWidget(title);
    }
    QWidget* body = nullptr;
    if (id == "appearance") body = appearanceTab(tab);
    else if (id == "system") body = systemTab(tab);
    else if (id == "plan") body = planTab(tab);
    else if (id == "other") body = otherTab(tab);
    else if (id == "festival") body = new FestivalSettingsPanel(container_, tab);
    else if (id == "contacts") body = new ContactEventSettingsPanel(container_, tab);
    else body = settingsTabContent(id, container_, tab);
    column->addWidget(body);
    // New chips have their test but no selection yet, and no listener need fire now, so they are
    // marked here.
    showControls();
    return tab;
}

// Wires one chip to three functions: the label, run again on a language change; the test, run by
// showControls(); and the tap. The parent must already have a layout, as chipLine() gives it. The
// chip guards its own labeler and is held weakly in valueChips_, so a deleted chip is passed over.
ChipButton* SettingsPage::choiceChip(const QString& key, std::function<QString(L)> label,
                                     std::function<bool(Prefs, PriorityDisplayMode)> selected,
                                     std::function<void()> tap, QWidget* parent) {
    auto* chip = new SettingsChip({key, QString()}, parent);
    chip->setObjectName(key);
    connect(chip, &ChipButton::tapped, this, std::move(tap));
    this->label(chip, [chip, label](L l) { chip->setLabel(label(l)); });
    valueChips_.push_back({chip, std::move(selected)});
    parent->layout()->addWidget(chip);
    return chip;
}

QWidget* SettingsPage::appearanceTab(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = columnOf(body, 6);
    auto store = [this] { return container_.read(preferencesStoreProvider); };
    // Each chip writes at once; a failed write is shown by the guarded action.
    auto write = [this](const QString& tag, std::function<void()> step) {
        return [this, tag, step] { GuardedAction(tag).run(this, step); };
    };

    // Bindings are captured as "name = name": clang before 16 cannot capture them plainly.
    auto* theme = chipLine(body);
    // The label is a pointer to a member of AppLocalizations, called on the table passed in at
    // that moment, so one chip can show any language. Tapping dark stores ThemeMode::dark, and the
    // test p.themeMode == mode then holds for that chip alone.
    for (auto [mode, key, name] : {std::tuple{ThemeMode::system, "settings-theme-system", &AppLocalizations::themeSystem},
                                   std::tuple{ThemeMode::light, "settings-theme-light", &AppLocalizations::themeLight},
                                   std::tuple{ThemeMode::dark, "settings-theme-dark", &AppLocalizations::themeDark}})
        choiceChip(key, [name = name](L l) { return (l.*name)(); },
                   [mode = mode](Prefs p, auto) { return p.themeMode == mode; },
                   write("settings.theme", [store, mode = mode] { store()->setThemeMode(mode); }), theme);

    auto* accent = chipLine(body);
    for (auto [value, key, name] :
         {std::tuple{AppAccent::ink, "settings-accent-ink", &AppLocalizations::settingsAccentInk},
          std::tuple{AppAccent::green, "settings-accent-green", &AppLocalizations::settingsAccentGreen},
          std::tuple{AppAccent::blue, "settings-accent-blue", &AppLocalizations::settingsAccentBlue}})
        choiceChip(key, [name = name](L l) { return (l.*name)(); },
                   [value = value](Prefs p, auto) { return p.accent == value; },
                   write("settings.accent", [store, value = value] { store()->setAccent(value); }), accent);

    // Each language is named in itself, whatever the current table.
    auto* language = chipLine(body);
    for (auto [value, key, name] : {std::tuple{AppLanguage::zh, "settings-lang-zh", "简体中文"},
                                    std::tuple{AppLanguage::en, "settings-lang-en", "English"}})
        choiceChip(key, [name = name](L) { return QString::fromUtf8(name); },
                   [value = value](Prefs p, auto) { return p.language == value; },
                   write("settings.language", [store, value = value] { store()->setLanguage(value); }), language);

    auto* themeRow = new SettingRow(QStringLiteral("settings-row-theme"), theme, false, body);
    auto* accentRow = new SettingRow(QStringLiteral("settings-row-accent"), accent, false, body);
    auto* languageRow = new SettingRow(QStringLiteral("settings-row-language"), language, false, body);
    label(body, [themeRow, accentRow, languageRow](L l) {
        themeRow->setTexts(l.sectionAppearance());
        accentRow->setTexts(l.settingsAccentLabel());
        languageRow->setTexts(l.sectionLanguage());
    });
    for (auto* row : {themeRow, accentRow, languageRow}) column->addWidget(row);
    return body;
}

QWidget* SettingsPage::systemTab(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = columnOf(body, 6);
    bootSwitch_ = new CompactSwitch(QStringLiteral("settings-launch-on-boot"), body);
    // Set before the connect below, so the first position isn't taken for a choice; the boot entry
    // may already have been read when this tab is built.
    bootSwitch_->setEnabled(state_->bootStateLoaded());
    bootSwitch_->setChecked(state_->launchOnBoot());
    connect(bootSwitch_, &QAbstractButton::toggled, this, [this](bool value) {
        // The switch moves only once the entry was written.
        {
            // By the time toggled arrives the switch has already moved. With launch off, a click
            // sends true, the switch is set back to off here, and a successful write later turns
            // it on through render(); a failure leaves it off. The blocker keeps this correction
            // from sending a second toggled.
            const QSignalBlocker block(bootSwitch_.data());
            bootSwitch_->setChecked(state_->launchOnBoot());
        }
        state_->toggleBoot(value);
    });
    auto* shortcut = new SettingsActionButton(QStringLiteral("settings-shortcut-button"),
                                              [this] { state_->createShortcut(); }, body);
    auto* bootRow = new SettingRow(QStringLiteral("settings-row-launch-on-boot"), bootSwitch_, true, body);
    auto* shortcutRow = new SettingRow(QStringLiteral("settings-row-shortcut"), shortcut, true, body);
    auto* path = text(QStringLiteral("settings-executable-path"), &ThemeTokens::meta, 12, body);
    path->setWordWrap(true);
    label(body, [bootRow, shortcutRow, shortcut, path](L l) {
        bootRow->setTexts(l.launchOnBoot(), l.launchOnBootHint());
        shortcutRow->setTexts(l.desktopShortcut(), l.desktopShortcutHint());
        shortcut->setText(l.desktopShortcut());
        shortcut->updateGeometry();
        path->setText(l.executablePath() + QStringLiteral("  ") + QCoreApplication::applicationFilePath());
    });
    column->addWidget(bootRow);
    column->addWidget(shortcutRow);
    column->addSpacing(6);
    column->addWidget(path);
    return body;
}

QWidget* SettingsPage::planTab(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = columnOf(body, 6);
    const AppPreferences prefs = container_.read(currentPreferencesProvider);
    // The store puts the pair in order; the drop-downs then show what it stored.
    auto setWindow = [this](std::function<std::pair<int, int>(Prefs)> pair) {
        // Read at the moment of choice, not taken from prefs above, so the hour not being changed
        // is the current one. With 8 to 22 stored, choosing 10 as the start passes (10, 22).
        const AppPreferences now = container_.read(currentPreferencesProvider);
        const auto window = pair(now);
        GuardedAction(QStringLiteral("settings.plan")).run(this, [&] {
            container_.read(preferencesStoreProvider)->setDailyWindow(window.first, window.second);
        });
        // The drop-down already shows the picked hour; this returns it to the stored one even if
        // the write failed and no preference changed.
        showControls();
    };
    // The ranges are one hour apart, 0 to 23 here and 1 to 24 for the end, so a window can begin
    // at midnight and also end at midnight, shown as 24:00.
    planStart_ = new HourDropdown(QStringLiteral("settings-plan-start"), prefs.dailyStartHour, 0, 23,
                                  [setWindow](int hour) {
                                      setWindow([hour](Prefs p) { return std::pair{hour, p.dailyEndHour}; });
                                  },
                                  body);
    planEnd_ = new HourDropdown(QStringLiteral("settings-plan-end"), prefs.dailyEndHour, 1, 24,
                                [setWindow](int hour) {
                                    setWindow([hour](Prefs p) { return std::pair{p.dailyStartHour, hour}; });
                                },
                                body);
    auto* startRow = new SettingRow(QStringLiteral("settings-row-plan-start"), planStart_, false, body);
    auto* endRow = new SettingRow(QStringLiteral("settings-row-plan-end"), planEnd_, false, body);
    auto* hint = text(QStringLiteral("settings-plan-window-hint"), &ThemeTokens::meta, 12, body);
    hint->setWordWrap(true);
    label(body, [startRow, endRow, hint](L l) {
        startRow->setTexts(l.planStart());
        endRow->setTexts(l.planEnd());
        hint->setText(l.planWindowHint());
    });
    column->addWidget(startRow);
    column->addWidget(endRow);
    column->addWidget(hint);
    return body;
}

// Mixes two ways of writing: density goes to the preferences store from here, while the priority
// mode, the reset and the jump to about go through the state, which reports back by changed or by
// invalidating the mode.
QWidget* SettingsPage::otherTab(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = columnOf(body, 6);
    auto store = [this] { return container_.read(preferencesStoreProvider); };

    auto* density = chipLine(body);
    for (auto [value, key, name] :
         {std::tuple{DensityProfile::compact, "settings-density-compact", &AppLocalizations::densityCompact},
          std::tuple{DensityProfile::comfortable, "settings-density-comfortable", &AppLocalizations::densityComfortable},
          std::tuple{DensityProfile::roomy, "settings-density-roomy", &AppLocalizations::densityRoomy}})
        choiceChip(key, [name = name](L l) { return (l.*name)(); },
                   [value = value](Prefs p, auto) { return p.density == value; },
                   [this, store, value = value] {
                       GuardedAction(QStringLiteral("settings.density")).run(this, [&] { store()->setDensity(value); });
                   },
                   density);

    // The test of these chips ignores the preferences, since the mode has its own provider; while
    // that has no data, showControls() passes quadrant, and that chip is marked.
    auto* priority = chipLine(body);
    for (auto [value, key, name] :
         {std::tuple{PriorityDisplayMode::quadrant, "settings-priority-quadrant", &AppLocalizations::priorityQuadrant},
          std::tuple{PriorityDisplayMode::abc, "settings-priority-abc", &AppLocalizations::priorityAbc}})
        choiceChip(key, [name = name](L l) { return (l.*name)(); },
                   [value = value](Prefs, PriorityDisplayMode shown) { return shown == value; },
                   [this, value = value] { state_->setPriorityMode(value); }, priority);

    auto* reset = new SettingsActionButton(QStringLiteral("settings-reset-button"),
                                           [this] { state_->confirmReset(); }, body);
    auto* about = new SettingsActionButton(QStringLiteral("settings-open-about"),
                                           [this] { state_->selectTab(QStringLiteral("about")); }, body);
    auto* densityRow = new SettingRow(QStringLiteral("settings-row-density"), density, false, body);
    auto* priorityRow = new SettingRow(QStringLiteral("settings-row-priority"), priority, false, body);
    auto* resetRow = new SettingRow(QStringLiteral("settings-row-reset"), reset, true, body);
    auto* aboutRow = new SettingRow(QStringLiteral("settings-row-about"), about, false, body);
    label(body, [=](L l) {
        densityRow->setTexts(l.density());
        priorityRow->setTexts(l.priorityDisplayMode());
        resetRow->setTexts(l.resetPreferences(), l.resetPreferencesHint());
        reset->setText(l.resetPreferences());
        reset->updateGeometry();
        aboutRow->setTexts(l.aboutTitle());
        about->setText(l.open());
        about->updateGeometry();
    });
    for (auto* row : {densityRow, priorityRow, resetRow, aboutRow}) column->addWidget(row);
    return body;
}

} // namespace zp
