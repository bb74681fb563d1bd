#pragma once

#include "runner/ReminderBalloon.h"

#include <QStringList>

namespace zp::runner::test {

// Records what the balloon asked of the tray; can be told to refuse.
class FakeBalloonTray : public BalloonTray {
public:
    struct Shown {
        QString tip, title, body;
    };
    explicit FakeBalloonTray(bool* alive = nullptr) : alive_(alive) {
        if (alive_) *alive_ = true;
    }
    ~FakeBalloonTray() override {
        if (alive_) *alive_ = false;
    }

    bool refuse = false;
    QList<Shown> shown;
    int removals = 0;

    bool present(const QString& tip, const QString& title, const QString& body) override {
        if (refuse) return false;
        shown.append({tip, title, body});
        return true;
    }
    void remove() override { ++removals; }

private:
    bool* alive_;
};

} // namespace zp::runner::test
