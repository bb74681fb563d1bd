/*
 * Hashes each entity over the same fields that its defaulted equality compares, so equal entities
 * hash alike; a new field belongs in both.
 */
#include "core_domain/Entities.h"

#include "core_domain/Hash.h"

namespace zp {

std::size_t Todo::hash() const {
    return hashOf(id, title, detail, estMinutes, dueDate, quadrant, priorityAbc, status);
}

std::size_t Reminder::hash() const { return hashOf(id, targetId, remindAt, notifyPc, notifyMobile); }

std::size_t ContactEvent::hash() const {
    return hashOf(id, contactName, eventType, month, day, notifyPc, notifyMobile, remindMinute);
}

} // namespace zp
