/*
 * Gives calendar tests a temporary database, a controllable today and a themed window that all
 * share one provider container. The constructor overrides the database and today providers before
 * it creates the window, so widgets built later on the container read the test's own sources.
 * Tests then seed through repos(), add widgets, and look them up by object name.
 */
#pragma once

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

namespace zp::test {

// A database, today held by a fake clock (20 March 2025 unless told), and a shown window in
// a language and theme.
struct CalendarFixture {
    // Members are destroyed in reverse order: the window goes before the container, the container
    // before the database, and the database before its folder.
    TempDir dir;
    FakeClock clock;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    // Not owned: the TodaySource takes the timer, and this pointer is kept only to fire it.
    FakeDayTimer* dayTimer = nullptr;
    ProviderContainer container;
    std::unique_ptr<ControlWindow> window;

    explicit CalendarFixture(const AppLocalizations& l10n = AppLocalizations::zh(), bool dark = false,
                             std::int64_t millis = localMillis(2025, 3, 20, 9, 0), QSize size = {900, 1400})
        : clock(millis) {
        container.override(databaseProvider, db.get());
        auto fake = std::make_unique<FakeDayTimer>();
        dayTimer = fake.get();
        container.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
        window = std::make_unique<ControlWindow>(l10n, dark, size);
    }
    ZenPlotRepositories& repos() { return *container.read(repositoriesProvider); }
    template <class W> W* show(W* widget) {
        window->add(widget);
        window->show();
        return widget;
    }
    template <class T = QWidget> T* find(const QString& key) {
        auto* w = window->window.findChild<T*>(key);
        EXPECT_NE(w, nullptr) << key.toStdString();
        return w;
    }
    // A missing parent is recorded as a test failure by find(), but a missing child just gives
    // nullptr, so callers must check the result.
    template <class T = QWidget> T* findIn(const QString& parentKey, const QString& key) {
        auto* parent = find(parentKey);
        return parent ? parent->findChild<T*>(key) : nullptr;
    }
    bool has(const QString& key) { return window->window.findChild<QWidget*>(key) != nullptr; }
    void moveTo(std::int64_t millis) {
        // The clock must move before the timer fires, so that whatever reacts to the timer reads
        // the new time.
        clock.setMillis(millis);
        dayTimer->fire();
        settle();
    }
    void setLanguage(const AppLocalizations& l10n) {
        window->scope->setLocalizations(l10n);
        settle();
    }
};

} // namespace zp::test
