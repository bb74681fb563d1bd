/*
 * Drives the settings page through simulated clicks and checks both what it shows and what reaches
 * the settings table. The fixture puts a fake system integration and scripted dialogs into the
 * container, and build() then creates the page from it. The helpers find widgets by key, act on
 * them and call settle() so that pending work finishes before the next check. Tests set up the
 * fakes' answers first, then act, then compare widgets, stored rows and recorded calls. The last
 * test uses the real XDG integration with a temporary configuration folder.
 */
#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/settings/SettingsControls.h"
#include "apps/desktop/src/features/settings/SettingsPage.h"
#include "apps/desktop/src/features/settings/SettingsPageState.h"
#include "apps/desktop/src/platform/XdgSystemIntegration.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/features/calendar/ContactEventSettingsPanel.h"
#include "apps/desktop/src/features/calendar/FestivalSettingsPanel.h"
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/CalendarTestSupport.h"
#include "apps/desktop/tests/SettingsTestSupport.h"

#include <QFileInfo>
#include <QTest>

namespace zp::test {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// The reset question can be asked again while it is open: the real dialog runs the event loop.
class ReenteringDialogs : public ScriptedDialogs {
public:
    std::function<void()> whileOpen;
    bool confirm(QWidget* context, const ConfirmRequest& request) override {
        // The hook is cleared before it is called, so a confirm() made from inside it can't start
        // it again and recurse.
        if (whileOpen) std::exchange(whileOpen, nullptr)();
        return ScriptedDialogs::confirm(context, request);
    }
};

// Collects failure messages in the order they arrive, so a test can read them instead of facing a
// dialog.
struct RecordingNotice : FailureNotice {
    QStringList shown;
    void show(QWidget*, const QString& message) override { shown << message; }
};

struct SettingsFixture : CalendarFixture {
    std::shared_ptr<FakeSystemIntegration> system = std::make_shared<FakeSystemIntegration>();
    std::shared_ptr<ReenteringDialogs> dialogs = std::make_shared<ReenteringDialogs>();
    SettingsPage* page = nullptr;

    explicit SettingsFixture(const AppLocalizations& l10n = AppLocalizations::zh()) : CalendarFixture(l10n) {
        // Both replacements are in place before build() creates a page, so the page works with the
        // fakes from its first read.
        container.override(systemIntegrationProvider, std::shared_ptr<SystemIntegration>(system));
        installDialogs(container, dialogs);
    }
    SettingsPage* build(const QString& tab = QStringLiteral("appearance")) {
        page = show(new SettingsPage(container, tab, window->body));
        // Part of the page is filled in only after the first frame, such as the start entry's
        // switch, so tests begin from the settled state.
        settle();
        return page;
    }
    void tap(const QString& key) {
        auto* w = find(key);
        // A failed ASSERT returns from this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_NE(w, nullptr) << key.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    void open(const char* tab) { tap(QStringLiteral("settings-tab-") + tab); }
    bool selected(const QString& key) {
        auto* chip = find<ChipButton>(key);
        // A chip that doesn't exist counts as not selected, so a false result alone doesn't prove
        // that the chip is there.
        return chip && chip->isSelected();
    }
    QString shownText(const QString& key) {
        auto* label = find<ShellLabel>(key);
        // A missing label and an invisible one both give "<hidden>", which keeps them apart from a
        // visible label with empty text.
        return label && label->isVisible() ? label->text() : QStringLiteral("<hidden>");
    }
    std::optional<std::string> stored(const std::string& key) {
        const auto rows = settingsRows();
        auto it = rows.find(key);
        // No row gives nullopt, which differs from a row holding an empty value. Tests use this to
        // tell "never written" from "written as off".
        return it == rows.end() ? std::nullopt : std::optional(it->second);
    }
    std::map<std::string, std::string> settingsRows() {
        // The map is sorted by key, so two snapshots compare equal whatever order the rows were
        // read in.
        std::map<std::string, std::string> out;
        for (const auto& row : db->settings().select()) out[row.key] = row.value;
        return out;
    }
    void pickHour(const char* key, int hour) {
        auto* box = find<HourDropdown>(key);
        ASSERT_NE(box, nullptr);
        // The index depends on the box: hour 20 is index 20 in the start list, which begins at
        // 00:00, but 19 in the end list, which begins at 01:00.
        const int index = box->indexOfHour(hour);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand.
        Q_EMIT box->activated(index);
        settle();
    }
};

TEST(SettingsPage, InitialTabIsOneOfTheNineOrAppearance) {
    // Tab names match exactly, including case: "Snapshots" falls back to "appearance", as do an
    // unknown name and an empty one.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"snapshots", "snapshots"}, {"sync", "sync"}, {"about", "about"}, {"festival", "festival"},
        {"Snapshots", "appearance"}, {"settings", "appearance"}, {"", "appearance"}};
    for (const auto& [initial, expected] : cases) {
        SettingsFixture f;
        f.build(initial);
        SCOPED_TRACE(initial);
        EXPECT_EQ(f.page->state().tab(), expected);
        EXPECT_TRUE(f.selected(QStringLiteral("settings-tab-") + expected));
        ASSERT_NE(f.page->tabContent(expected), nullptr);
        EXPECT_TRUE(f.page->tabContent(expected)->isVisible());
        int chosen = 0;
        // Each selected chip adds 1, so a sum of 1 rules out a second selected chip as well as
        // none.
        for (const QString& id : SettingsPageState::tabIds()) chosen += f.selected("settings-tab-" + id);
        EXPECT_EQ(chosen, 1);
    }
}

TEST(SettingsPage, TabsSwitchKeepTheirContentAndTheSelectedTabIgnoresATap) {
    SettingsFixture f(AppLocalizations::en());
    f.build();
    QStringList labels;
    for (const QString& id : SettingsPageState::tabIds()) labels << f.find<ChipButton>("settings-tab-" + id)->option().label;
    EXPECT_EQ(labels, QStringList({"Appearance", "System integration", "Daily plan hours", "Other", "Festivals",
                                   "Dates", "Data snapshots", "Sync", "About"}));
    QWidget* appearance = f.page->tabContent("appearance");
    int changes = 0;
    // Counts change signals, so a tap on the tab already open must leave the count at 0.
    QObject::connect(&f.page->state(), &SettingsPageState::changed, [&] { ++changes; });
    f.open("appearance");
    EXPECT_EQ(changes, 0);

    f.open("festival");
    EXPECT_FALSE(appearance->isVisible());
    EXPECT_NE(f.page->tabContent("festival")->findChild<FestivalSettingsPanel*>(), nullptr);
    EXPECT_EQ(f.page->tabContent("festival")->findChild<ShellLabel*>("settings-section-title")->text(), "Festivals");
    f.open("contacts");
    EXPECT_NE(f.page->tabContent("contacts")->findChild<ContactEventSettingsPanel*>(), nullptr);
    f.open("appearance");
    // The same pointer as before shows that the content was hidden and shown again, not rebuilt.
    EXPECT_EQ(f.page->tabContent("appearance"), appearance);
    EXPECT_TRUE(appearance->isVisible());

    // The sync page lives only while its tab is shown; the about page has no section title.
    f.open("sync");
    // QPointer turns null when its widget is destroyed, so the check below can prove the deletion
    // without touching a dangling pointer.
    QPointer<QWidget> sync = f.page->tabContent("sync");
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->findChild<ShellLabel*>("settings-section-title"), nullptr);
    f.open("other");
    EXPECT_TRUE(sync.isNull());
    f.tap("settings-open-about");
    EXPECT_EQ(f.page->state().tab(), "about");
}

TEST(SettingsPage, MissingStartEntryShowsOffAndAFailedCommandKeepsItOff) {
    SettingsFixture f(AppLocalizations::en());
    // Created by hand because build() would show and settle the page at once, and the switch has
    // to be seen before the entry is read.
    f.page = new SettingsPage(f.container, "system", f.window->body);
    auto* toggle = f.page->findChild<CompactSwitch*>("settings-launch-on-boot");
    ASSERT_NE(toggle, nullptr);
    // Enabled only once the entry has been read, after the first frame.
    EXPECT_FALSE(toggle->isEnabled());
    f.show(f.page);
    settle();
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(f.shownText("settings-status"), "<hidden>");

    f.system->setSucceeds = false;
    f.tap("settings-launch-on-boot");
    // One request to turn the entry on was made; its failure leaves the switch off and no row in
    // the table.
    EXPECT_EQ(f.system->setCalls, std::vector<bool>{true});
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(f.shownText("settings-status"), "Operation failed");
    EXPECT_EQ(f.stored("launch_on_boot"), std::nullopt);

    // A success stores the preference and clears the line.
    f.system->setSucceeds = true;
    f.tap("settings-launch-on-boot");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(f.stored("launch_on_boot"), "1");
    EXPECT_EQ(f.shownText("settings-status"), "<hidden>");
}

TEST(SettingsPage, AnEntryWithTextShowsOnAndAnEmptyOneOff) {
    for (const auto& [entry, on] : {std::pair{std::optional<QString>("\"/opt/zenplot\""), true},
                                    std::pair{std::optional<QString>(""), false}}) {
        SettingsFixture f;
        // Set before build(), since the page reads the entry while it settles. An entry that
        // exists but is empty still counts as off.
        f.system->bootEntry = entry;
        f.build("system");
        EXPECT_EQ(f.find<CompactSwitch>("settings-launch-on-boot")->isChecked(), on);
    }
}

TEST(SettingsPage, AnswersArrivingAfterThePageIsGoneAreDropped) {
    SettingsFixture f;
    // Holds back the answer to the switch command, so the test can delete the page while the
    // command is still pending.
    f.system->holdSet = true;
    f.build("system");
    f.tap("settings-launch-on-boot");
    ASSERT_TRUE(f.system->heldSet.has_value());
    delete f.page;
    // Even a success must not store the preference now: with the page alive, the same answer would
    // write "1". f.page dangles from the delete on and must not be used.
    f.system->releaseSet(true);
    settle();
    EXPECT_EQ(f.stored("launch_on_boot"), std::nullopt);
}

TEST(SettingsPage, ShortcutReportsItsOutcomeInTheCurrentLanguage) {
    SettingsFixture f(AppLocalizations::en());
    f.build("system");
    EXPECT_EQ(f.find<SettingsActionButton>("settings-shortcut-button")->text(), "Create desktop shortcut");
    EXPECT_TRUE(f.find<ShellLabel>("settings-executable-path")->text().startsWith("Executable path  /"));
    f.tap("settings-shortcut-button");
    EXPECT_EQ(f.shownText("settings-status"), "Created zenplot.desktop on your desktop");
    // The line already on screen changes language too, so the page has to keep the outcome and not
    // just its finished text. It also survives a change of tab.
    f.setLanguage(AppLocalizations::zh());
    EXPECT_EQ(f.shownText("settings-status"), u8("已在桌面创建 zenplot.desktop"));
    f.open("plan");
    EXPECT_EQ(f.shownText("settings-status"), u8("已在桌面创建 zenplot.desktop"));
    f.system->shortcutSucceeds = false;
    f.open("system");
    f.tap("settings-shortcut-button");
    EXPECT_EQ(f.shownText("settings-status"), u8("操作失败"));
    EXPECT_EQ(f.system->shortcutCalls, 2);
}

TEST(SettingsPage, HourDropdownsListTheirRangeAndShowWhatTheStoreKept) {
    SettingsFixture f;
    f.build("plan");
    auto* start = f.find<HourDropdown>("settings-plan-start");
    auto* end = f.find<HourDropdown>("settings-plan-end");
    ASSERT_EQ(start->count(), 24);
    ASSERT_EQ(end->count(), 24);
    EXPECT_EQ(start->itemText(0), "00:00");
    EXPECT_EQ(start->optionKey(6), "settings-hour-option-6");
    EXPECT_EQ(start->itemText(23), "23:00");
    EXPECT_EQ(end->itemText(0), "01:00");
    EXPECT_EQ(end->itemText(23), "24:00");
    // Nothing has been picked yet, so these are the defaults: 6 for the start and 24 for the end.
    EXPECT_EQ(start->currentText(), "06:00");
    EXPECT_EQ(end->currentText(), "24:00");

    f.pickHour("settings-plan-end", 20);
    EXPECT_EQ(f.stored("daily_end_hour"), "20");
    // A start after the end moves the end to the hour after it.
    f.pickHour("settings-plan-start", 23);
    EXPECT_EQ(f.stored("daily_start_hour"), "23");
    EXPECT_EQ(f.stored("daily_end_hour"), "24");
    EXPECT_EQ(start->currentText(), "23:00");
    EXPECT_EQ(end->currentText(), "24:00");

    // A choice of no value is ignored.
    const auto before = f.settingsRows();
    Q_EMIT start->activated(-1);
    settle();
    EXPECT_EQ(f.settingsRows(), before);
}

TEST(SettingsPage, EveryChipWritesItsSettingAndShowsItSelected) {
    SettingsFixture f;
    f.build();
    struct Case {
        const char* tab;
        const char* chip;
        const char* key;
        const char* value;
    };
    // Each setting's values end with its default, and none starts with it, so every tap really
    // changes the selection. Theme, for example, goes from light to dark, system and back to
    // light.
    const std::vector<Case> cases{
        {"appearance", "settings-theme-dark", "theme_mode", "dark"},
        {"appearance", "settings-theme-system", "theme_mode", "system"},
        {"appearance", "settings-theme-light", "theme_mode", "light"},
        {"appearance", "settings-accent-green", "accent", "green"},
        {"appearance", "settings-accent-blue", "accent", "blue"},
        {"appearance", "settings-accent-ink", "accent", "ink"},
        {"appearance", "settings-lang-en", "locale", "en"},
        {"appearance", "settings-lang-zh", "locale", "zh"},
        {"other", "settings-density-compact", "density", "compact"},
        {"other", "settings-density-roomy", "density", "roomy"},
        {"other", "settings-density-comfortable", "density", "comfortable"},
        {"other", "settings-priority-abc", "priority_display_mode", "abc"},
        {"other", "settings-priority-quadrant", "priority_display_mode", "quadrant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        // Opening the tab that is already shown does nothing, so consecutive cases can share one.
        f.open(c.tab);
        f.tap(c.chip);
        EXPECT_EQ(f.stored(c.key), c.value);
        EXPECT_TRUE(f.selected(c.chip));
    }
    // Each write goes through the operation log, so it travels to paired devices.
    EXPECT_GE(f.db->oplog().select().size(), cases.size());
}

TEST(SettingsPage, LanguageChipsNameEachLanguageInItself) {
    SettingsFixture f;
    f.build();
    // The fixture starts in Chinese, so English comes first to make both rounds a real switch.
    for (const AppLocalizations* l10n : {&AppLocalizations::en(), &AppLocalizations::zh()}) {
        f.setLanguage(*l10n);
        EXPECT_EQ(f.find<ChipButton>("settings-lang-zh")->option().label, u8("简体中文"));
        EXPECT_EQ(f.find<ChipButton>("settings-lang-en")->option().label, "English");
        // Everything else follows the table.
        EXPECT_EQ(f.find<ChipButton>("settings-tab-plan")->option().label, l10n->sectionPlanWindow());
        EXPECT_EQ(f.find<ChipButton>("settings-theme-dark")->option().label, l10n->themeDark());
        EXPECT_EQ(f.find<SettingRow>("settings-row-accent")->label()->text(), l10n->settingsAccentLabel());
    }
}

TEST(SettingsPage, AFailedPreferenceWriteIsShownAndChangesNoSelection) {
    SettingsFixture f(AppLocalizations::en());
    RecordingNotice notice;
    f.build();
    FailureNotice::attach(f.page, &notice);
    // A write may insert a new row or update an existing one, so both are made to abort. The
    // triggers are added after build(), which leaves the page's own setup undisturbed.
    for (const char* op : {"INSERT", "UPDATE"})
        f.db->execute(std::string("CREATE TRIGGER full_") + op + " BEFORE " + op +
                      " ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    f.tap("settings-theme-dark");
    // The notice is destroyed before the fixture's page, so it is detached here, ahead of the
    // ASSERT that could leave the test early.
    FailureNotice::attach(f.page, nullptr);
    ASSERT_EQ(notice.shown.size(), 1);
    EXPECT_TRUE(notice.shown.front().contains("disk full"));
    // Light was selected before the tap, so the chips must still show the old value and not the
    // one that failed to save.
    EXPECT_TRUE(f.selected("settings-theme-light"));
    EXPECT_FALSE(f.selected("settings-theme-dark"));
}

TEST(SettingsPage, ResetAsksOnceAndOnlyOkWritesTheDefaults) {
    SettingsFixture f(AppLocalizations::en());
    f.build("other");
    // Both settings move away from their defaults, so a reset that ran despite Cancel would show
    // in the stored density.
    f.tap("settings-density-roomy");
    f.tap("settings-priority-abc");

    f.dialogs->confirms = {false};
    // Asks for the reset a second time while the first question is open. The repeat must be
    // ignored, which leaves one recorded request.
    f.dialogs->whileOpen = [&] {
        EXPECT_TRUE(f.page->state().resetDialogOpen());
        f.page->state().confirmReset();
    };
    f.tap("settings-reset-button");
    ASSERT_EQ(f.dialogs->confirmRequests.size(), 1u);
    const ConfirmRequest& asked = f.dialogs->confirmRequests.front();
    EXPECT_EQ(asked.title, "Reset preferences");
    EXPECT_EQ(asked.message, "Write theme, language, plan hours and density back to defaults? Your tasks and plans "
                             "are not touched.");
    EXPECT_EQ(asked.confirmLabel, "OK");
    EXPECT_EQ(asked.cancelLabel, "Cancel");
    EXPECT_EQ(asked.confirmKey, "settings-reset-confirm");
    EXPECT_EQ(asked.cancelKey, "settings-reset-cancel");
    EXPECT_FALSE(f.page->state().resetDialogOpen());
    EXPECT_EQ(f.stored("density"), "roomy");
    EXPECT_EQ(f.shownText("settings-status"), "<hidden>");
}

TEST(SettingsPage, WrappedTextsGetTheirFullHeightWhenNarrow) {
    SettingsFixture f(AppLocalizations::en());
    f.window->window.resize(360, 1400);
    f.build("system");
    // Makes the status line visible, so its text is measured along with the other labels.
    f.tap("settings-shortcut-button");
    int wrapped = 0;
    for (ShellLabel* label : f.page->findChildren<ShellLabel*>()) {
        // Hidden labels and labels that don't wrap are skipped, as their height doesn't depend on
        // their width.
        if (!label->isVisible() || !label->hasHeightForWidth()) continue;
        const int needed = label->heightForWidth(label->width());
        // Counts labels that need more height than their size hint. The minimum of two below keeps
        // the test from passing when nothing wraps.
        wrapped += needed > label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << label->objectName().toStdString() << " " << label->text().toStdString();
    }
    EXPECT_GE(wrapped, 2);
}

// The real XDG entry: the reset writes the stored flag off but leaves the entry alone.
TEST(SettingsPage, ResetRestoresEveryDefaultAndKeepsTheStartEntry) {
    TempDir config;
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing, which the restore at the end tells apart.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QString::fromStdString(config.path().string()).toUtf8());
    {
        // The fixture lives in an inner block, so it is destroyed while the temporary
        // configuration folder is still in effect.
        SettingsFixture f(AppLocalizations::en());
        // Replaces the fixture's fake before build(), so the switch below creates a real autostart
        // file.
        f.container.override(systemIntegrationProvider,
                             std::shared_ptr<SystemIntegration>(std::make_shared<XdgSystemIntegration>("/opt/zenplot")));
        f.build("system");
        f.tap("settings-launch-on-boot");
        const QString entry = XdgSystemIntegration::autostartFile();
        ASSERT_TRUE(QFileInfo::exists(entry));
        EXPECT_EQ(f.stored("launch_on_boot"), "1");

        // Every preference is moved off its default first, so each check after the reset proves a
        // change back.
        f.open("appearance");
        for (const char* chip : {"settings-theme-dark", "settings-accent-blue", "settings-lang-en"}) f.tap(chip);
        f.open("plan");
        f.pickHour("settings-plan-start", 8);
        f.pickHour("settings-plan-end", 20);
        f.open("other");
        for (const char* chip : {"settings-density-compact", "settings-priority-abc"}) f.tap(chip);

        // Scripts OK as the answer to the one question the reset asks.
        f.dialogs->confirms = {true};
        f.tap("settings-reset-button");
        // The window's table stays English here; the app's follows the stored language.
        EXPECT_EQ(f.shownText("settings-status"), "Preferences reset to defaults");
        for (const char* chip : {"settings-density-comfortable", "settings-priority-quadrant"})
            EXPECT_TRUE(f.selected(chip)) << chip;
        f.open("appearance");
        for (const char* chip : {"settings-theme-light", "settings-accent-ink", "settings-lang-zh"})
            EXPECT_TRUE(f.selected(chip)) << chip;
        f.open("plan");
        EXPECT_EQ(f.find<HourDropdown>("settings-plan-start")->currentText(), "06:00");
        EXPECT_EQ(f.find<HourDropdown>("settings-plan-end")->currentText(), "24:00");
        EXPECT_TRUE(QFileInfo::exists(entry));
        // The reset writes "0" instead of removing the row. The switch below still shows on,
        // because it follows the autostart entry and not this flag.
        EXPECT_EQ(f.stored("launch_on_boot"), "0");
        f.open("system");
        EXPECT_TRUE(f.find<CompactSwitch>("settings-launch-on-boot")->isChecked());
    }
    // Later tests in the same process see this environment, so a variable that was unset is
    // removed again, not left empty.
    if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
} // namespace zp::test
