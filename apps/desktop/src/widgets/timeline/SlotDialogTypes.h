#pragma once

#include "core_data/stores/ReminderSelection.h"

#include <QString>

namespace zp {

// The start and end a slot range dialog closed with, and the reminder channels chosen.
struct SlotRange {
    int startMinute = 0;
    int endMinute = 0;
    bool notifyPc = false;
    bool notifyMobile = false;

    ReminderSelection reminder() const { return {notifyPc, notifyMobile}; }
    bool operator==(const SlotRange&) const = default;
};

// What the "Outcome / progress" dialog closed with: the encoded note.
struct SlotFillEdit {
    QString text;
    bool operator==(const SlotFillEdit&) const = default;
};

} // namespace zp
