#include "core_db/sql/ChangeHub.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace zp {

ChangeHub::ChangeHub() : self_(std::make_shared<ChangeHub*>(this)) {}
ChangeHub::~ChangeHub() = default;

ChangeHub::Subscription& ChangeHub::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        hub_ = std::move(other.hub_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ChangeHub::Subscription::reset() {
    if (auto hub = hub_.lock()) (*hub)->remove(id_);
    hub_.reset();
    id_ = 0;
}

ChangeHub::Subscription ChangeHub::listen(Listener listener) {
    int id = nextId_++;
    listeners_[id] = std::make_shared<Listener>(std::move(listener));
    return Subscription(self_, id);
}

void ChangeHub::emit(const TableSet& tables) {
    if (tables.empty()) return;
    // Listeners may subscribe, unsubscribe or write again while we call them.
    std::vector<std::pair<int, std::weak_ptr<Listener>>> snapshot;
    for (auto& [id, l] : listeners_) snapshot.emplace_back(id, l);
    for (auto& [id, weak] : snapshot) {
        if (!listeners_.count(id)) continue;
        auto l = weak.lock();
        if (!l) continue;
        // The write that woke the listeners has committed; one failing listener must neither
        // turn it into a failure nor keep the others from hearing of it.
        try {
            (*l)(tables);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "db.watch.error=%s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "db.watch.error=unknown\n");
        }
    }
}

} // namespace zp
