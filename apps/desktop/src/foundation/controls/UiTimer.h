#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace zp {

// A one-shot timer of the interface (hide delays, save delays, transient messages). Views make
// theirs through makeUiTimer, so tests can hand out timers that fire only when told.
class UiTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Restarts when running.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

class QtUiTimer : public UiTimer {
    Q_OBJECT
public:
    explicit QtUiTimer(QObject* parent = nullptr);
    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// A new timer owned by owner; a real one unless a test installed a factory.
UiTimer* makeUiTimer(QObject* owner);

// Replaces the factory while alive (tests); the factory returns a timer owned by the given owner.
class ScopedUiTimerFactory {
public:
    using Factory = std::function<UiTimer*(QObject* owner)>;
    explicit ScopedUiTimerFactory(Factory factory);
    ~ScopedUiTimerFactory();
    ScopedUiTimerFactory(const ScopedUiTimerFactory&) = delete;
    ScopedUiTimerFactory& operator=(const ScopedUiTimerFactory&) = delete;

private:
    Factory previous_;
};

} // namespace zp
