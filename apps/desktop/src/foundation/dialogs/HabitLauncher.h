#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_domain/Enums.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zp {

// What the habit manager's "New habit" dialog closed with: the name trimmed and never empty,
// times present exactly when a unit is.
struct HabitDraft {
    QString name;
    QString description;
    std::optional<HabitFrequencyUnit> unit;
    std::optional<int> times;
    bool operator==(const HabitDraft&) const = default;
};

// The habit forms. Production runs each as a modal dialog; tests script them.
class HabitLauncher {
public:
    virtual ~HabitLauncher() = default;
    // The habit manager's "New habit" form; none when cancelled or dismissed.
    virtual std::optional<HabitDraft> habitEditor(QWidget* context) = 0;
    // The "Add habit" form, which saves the habit itself; returns once it is closed.
    virtual void habitQuick(QWidget* context) = 0;
};

extern const Provider<std::shared_ptr<HabitLauncher>> habitLauncherProvider;

} // namespace zp
