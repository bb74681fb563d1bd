/*
 * Keeps one entry per provider and the links between entries, so that a change reaches whatever
 * was computed from it. A read goes through ensureFresh, which computes a missing or stale value;
 * invalidate goes through refresh, which recomputes a followed entry at once and drops an
 * unfollowed one until its next read. recompute first runs the entry's disposers and cuts its old
 * links, because the computation registers both afresh through Ref. A changed value is passed on
 * by announce, to dependents before listeners.
 */
#include "apps/desktop/src/foundation/ProviderContainer.h"

#include "core_domain/Errors.h"

#include <algorithm>

namespace zp {

std::function<void()> Ref::invalidator() const {
    // The guarded pointer turns a call after the container's end into a no-op; the provider is
    // held bare, so it must live as long as the container.
    QPointer<ProviderContainer> container(&container_);
    const ProviderBase* provider = self_.provider;
    return [container, provider] {
        if (container) container->invalidate(*provider);
    };
}

void Ref::invalidateWhenChanged(Database& db, TableSet tables) {
    // Shared so that the disposer stays copyable, which std::function requires. A recomputation
    // drops this subscription before it makes its own, so they don't pile up.
    auto subscription = std::make_shared<ChangeHub::Subscription>(
        db.changeHub().listen([inv = invalidator(), tables = std::move(tables)](const TableSet& changed) {
            if (std::any_of(changed.begin(), changed.end(), [&](const std::string& t) { return tables.count(t); }))
                inv();
        }));
    onDispose([subscription] { subscription->reset(); });
}

ProviderContainer::ProviderContainer(QObject* parent) : QObject(parent) {}

ProviderContainer::~ProviderContainer() {
    for (auto& [p, e] : entries_) {
        auto disposers = std::move(e->disposers);
        for (auto& d : disposers) d();
    }
}

detail::Entry* ProviderContainer::find(const ProviderBase& p) const {
    auto it = entries_.find(&p);
    return it == entries_.end() ? nullptr : it->second.get();
}

bool ProviderContainer::hasValue(const ProviderBase& p) const {
    auto* e = find(p);
    return e && e->hasValue() && !e->stale;
}

int ProviderContainer::computations(const ProviderBase& p) const {
    auto* e = find(p);
    return e ? e->computations : 0;
}

ProviderNotifier* ProviderContainer::notifier(const ProviderBase& p) {
    auto& n = notifiers_[&p];
    if (!n) {
        n = new ProviderNotifier(this);
        n->setObjectName(QString::fromStdString(p.name()));
    }
    return n;
}

bool ProviderContainer::followed(const detail::Entry& e) const {
    if (!e.dependents.empty()) return true;
    auto it = notifiers_.find(e.provider);
    return it != notifiers_.end() && it->second->hasListeners();
}

void ProviderContainer::link(detail::Entry& dependent, const ProviderBase& dependency) {
    auto* d = find(dependency);
    if (!d) return;
    dependent.dependencies.insert(d);
    d->dependents.insert(&dependent);
}

void ProviderContainer::dispose(detail::Entry& e) {
    // The list is moved out first, so a disposer can't disturb the loop. Dependents stay linked,
    // since they still have to hear of the next value.
    auto disposers = std::move(e.disposers);
    e.disposers.clear();
    for (auto& d : disposers) d();
    for (auto* dep : e.dependencies) dep->dependents.erase(&e);
    e.dependencies.clear();
}

bool ProviderContainer::recompute(detail::Entry& e) {
    // If A watches B and B watches A, the inner read of A finds it still computing and ends here
    // instead of recursing without end.
    if (e.computing) throw StateError("provider " + e.provider->name() + " depends on itself");
    dispose(e);
    e.computing = true;
    ++e.computations;
    try {
        bool changed = e.compute(*this);
        e.computing = false;
        e.stale = false;
        return changed;
    } catch (...) {
        e.computing = false;
        e.stale = true;
        throw;
    }
}

void ProviderContainer::ensureFresh(detail::Entry& e) {
    if (e.hasValue() && !e.stale) return;
    recompute(e);
}

void ProviderContainer::refresh(detail::Entry& e) {
    if (!e.hasValue() || e.computing) {
        // Not built yet, or asked to drop itself while computing: the next read builds it.
        if (e.computing) e.stale = true;
        return;
    }
    if (!followed(e)) {
        dispose(e);
        e.stale = true;
        return;
    }
    // Stays true when the recomputation throws, so dependents and listeners hear of a failure too.
    bool changed = true;
    try {
        changed = recompute(e);
    } catch (...) {
        // A failing recomputation leaves the entry to be built again by its next reader.
    }
    if (changed) announce(e);
}

void ProviderContainer::announce(detail::Entry& e) {
    // Copied because refreshing a dependent unlinks it from this very set and may link it again.
    std::vector<detail::Entry*> dependents(e.dependents.begin(), e.dependents.end());
    for (auto* d : dependents) refresh(*d);
    auto it = notifiers_.find(e.provider);
    if (it != notifiers_.end()) Q_EMIT it->second->changed();
    Q_EMIT providerChanged(QString::fromStdString(e.provider->name()));
}

void ProviderContainer::invalidate(const ProviderBase& p) {
    if (auto* e = find(p)) refresh(*e);
}

} // namespace zp
