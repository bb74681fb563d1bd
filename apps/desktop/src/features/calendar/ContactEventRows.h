#pragma once

#include "core_domain/Entities.h"

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zp {

// The order of the contact lists: month, day, then name.
inline void sortContactEventsByDate(std::vector<ContactEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const ContactEvent& a, const ContactEvent& b) {
        return std::tie(a.month, a.day, a.contactName) < std::tie(b.month, b.day, b.contactName);
    });
}

// One row per event in layout, in the events' order. A shown event keeps its row (and what was
// typed into it) and is handed the new values; make builds the row of a new one; rows of events
// that are gone are dropped.
template <class Row, class Make>
void placeContactEventRows(std::map<std::string, Row*>& rows, QBoxLayout* layout, const std::vector<ContactEvent>& events,
                           Make make) {
    while (layout->count() > 0) delete layout->takeAt(0);
    std::set<std::string> shown;
    for (const ContactEvent& event : events) {
        auto it = rows.find(event.id);
        if (it == rows.end()) it = rows.emplace(event.id, make(event)).first;
        else it->second->setEvent(event);
        layout->addWidget(it->second);
        shown.insert(event.id);
    }
    for (auto it = rows.begin(); it != rows.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        // Later: the row may hold the focus or be what asked for this read.
        it->second->hide();
        it->second->deleteLater();
        it = rows.erase(it);
    }
}

} // namespace zp
