#pragma once

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/tests/ScriptedLaunchers.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QApplication>
#include <QPointer>
#include <tuple>
#include <gtest/gtest.h>
#include <QVBoxLayout>

#include <deque>
#include <variant>
#include <vector>

namespace zp::test {

// A UI timer that fires only when the test says so.
class FakeUiTimer : public UiTimer {
public:
    using UiTimer::UiTimer;
    void start(std::chrono::milliseconds interval) override { armed = interval; }
    void stop() override { armed.reset(); }
    bool isActive() const override { return armed.has_value(); }
    // Fires when armed, as a real one-shot timer would.
    void fire() {
        if (!armed) return;
        armed.reset();
        Q_EMIT timeout();
    }
    std::optional<std::chrono::milliseconds> armed;
};

// Every timer made while alive is a fake one, kept in made.
struct FakeUiTimers {
    std::vector<QPointer<FakeUiTimer>> made;
    ScopedUiTimerFactory scope{[this](QObject* owner) {
        auto* t = new FakeUiTimer(owner);
        made.emplace_back(t);
        return t;
    }};
    // The timers that are armed now.
    std::vector<FakeUiTimer*> armed() const {
        std::vector<FakeUiTimer*> out;
        for (const auto& t : made)
            if (t && t->armed) out.push_back(t);
        return out;
    }
};

// A shown top-level window inside a string-table scope and a theme, holding the widget under
// test in a column.
struct ControlWindow {
    QWidget window;
    L10nScope* scope;
    QWidget* body;
    QVBoxLayout* column;

    explicit ControlWindow(const AppLocalizations& l10n = AppLocalizations::zh(), bool dark = false,
                           QSize size = {900, 600}) {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        scope = new L10nScope(l10n, &window);
        outer->addWidget(scope);
        body = new QWidget;
        column = new QVBoxLayout(body);
        scope->setChild(body);
        AppTheme::install(&window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                        : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        window.resize(size);
    }
    template <class W> W* add(W* widget) {
        column->addWidget(widget);
        return widget;
    }
    void show() {
        column->addStretch();
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
};

// A container whose today is held by a fake clock and moved by a fake day timer.
struct TodayFixture {
    FakeClock clock;
    FakeDayTimer* dayTimer = nullptr;
    ProviderContainer container;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    explicit TodayFixture(std::int64_t millis) : clock(millis) {
        auto fake = std::make_unique<FakeDayTimer>();
        dayTimer = fake.get();
        container.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
        installDialogs(container, dialogs);
    }
    // Moves the clock and lets the day timer fire.
    void moveTo(std::int64_t millis) {
        clock.setMillis(millis);
        dayTimer->fire();
    }
};

} // namespace zp::test
