/*
 * Hands out one-shot timers from a replaceable factory, falling back to a wrapper that forwards a
 * QTimer's timeout.
 */
#include "apps/desktop/src/foundation/controls/UiTimer.h"

namespace zp {

namespace {

ScopedUiTimerFactory::Factory& factory() {
    static ScopedUiTimerFactory::Factory f;
    return f;
}

} // namespace

QtUiTimer::QtUiTimer(QObject* parent) : UiTimer(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &UiTimer::timeout);
}

void QtUiTimer::start(std::chrono::milliseconds interval) { timer_.start(interval); }
void QtUiTimer::stop() { timer_.stop(); }

UiTimer* makeUiTimer(QObject* owner) {
    if (factory()) return factory()(owner);
    return new QtUiTimer(owner);
}

// Saves the installed factory so scopes can nest; they must end in reverse order, or an older
// factory is put back over a live one.
ScopedUiTimerFactory::ScopedUiTimerFactory(Factory f) : previous_(std::move(factory())) { factory() = std::move(f); }
ScopedUiTimerFactory::~ScopedUiTimerFactory() { factory() = std::move(previous_); }

} // namespace zp
