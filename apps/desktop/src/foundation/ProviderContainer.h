#pragma once

#include "apps/desktop/src/foundation/AsyncValue.h"
#include "core_db/sql/Database.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace zp {

class ProviderContainer;
class Ref;

// Identity of one provider. Providers are constants; the container keeps their values.
class ProviderBase {
public:
    explicit ProviderBase(std::string name) : name_(std::move(name)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// A value computed synchronously from what it watches; computed again when one of those changes.
template <class T> class Provider : public ProviderBase {
public:
    using Value = T;
    using Create = std::function<T(Ref&)>;
    Provider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}
    const Create& create() const { return create_; }

private:
    Create create_;
};

// A value that screens set; starts from (and returns to, when a watched input changes) its
// computed initial value.
template <class T> class StateProvider : public Provider<T> {
public:
    using Provider<T>::Provider;
};

// Runs a computation and exposes it as loading, data or error. A synchronous computation
// settles at once; one that answers a QFuture settles on the event loop.
template <class T> class AsyncProvider : public ProviderBase {
public:
    using Value = T;
    using Create = std::function<T(Ref&)>;
    using CreateFuture = std::function<QFuture<T>(Ref&)>;
    AsyncProvider(std::string name, Create create) : ProviderBase(std::move(name)), create_(std::move(create)) {}
    AsyncProvider(std::string name, CreateFuture create)
        : ProviderBase(std::move(name)), createFuture_(std::move(create)) {}
    const Create& create() const { return create_; }
    const CreateFuture& createFuture() const { return createFuture_; }

private:
    Create create_;
    CreateFuture createFuture_;
};

inline std::string toKeyText(const std::string& key) { return key; }
template <std::integral K> std::string toKeyText(K key) { return std::to_string(key); }

// One provider per key; each key gets its own cached entry. P is Provider<T> or AsyncProvider<T>.
// Less orders the keys, for key types without their own order (row records).
template <class K, class P, class Less = std::less<K>> class ProviderFamily {
public:
    template <class F>
    ProviderFamily(std::string name, F create)
        : name_(std::move(name)), make_([create](const std::string& n, const K& key) {
              return std::make_unique<P>(n, [create, key](Ref& ref) { return create(ref, key); });
          }) {}
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const P& operator()(const K& key) const {
        auto it = members_.find(key);
        if (it == members_.end())
            it = members_.emplace(key, make_(name_ + "(" + toKeyText(key) + ")", key)).first;
        return *it->second;
    }
    const std::string& name() const { return name_; }
    std::vector<const ProviderBase*> members() const {
        std::vector<const ProviderBase*> out;
        for (const auto& [key, p] : members_) out.push_back(p.get());
        return out;
    }

private:
    std::string name_;
    std::function<std::unique_ptr<P>(const std::string&, const K&)> make_;
    mutable std::map<K, std::unique_ptr<P>, Less> members_;
};

// Emits changed() when its provider's value changed. Connect to it to follow a provider.
class ProviderNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool hasListeners() const { return isSignalConnected(QMetaMethod::fromSignal(&ProviderNotifier::changed)); }

Q_SIGNALS:
    void changed();
};

namespace detail {

struct Entry {
    explicit Entry(const ProviderBase& p) : provider(&p) {}
    virtual ~Entry() = default;
    virtual bool hasValue() const = 0;
    // Computes the value again; true when it differs from the value before.
    virtual bool compute(ProviderContainer& c) = 0;

    const ProviderBase* provider;
    std::set<Entry*> dependencies;
    std::set<Entry*> dependents;
    std::vector<std::function<void()>> disposers;
    bool computing = false;
    bool stale = false;
    int computations = 0;
};

template <class T> bool differs(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) return !(a == b);
    else return true;
}

template <class T> struct ValueEntry : Entry {
    using Entry::Entry;
    bool hasValue() const override { return value.has_value(); }
    bool compute(ProviderContainer& c) override;

    std::function<T(Ref&)> create;
    std::optional<T> value;
};

template <class T> struct AsyncEntry : Entry {
    using Entry::Entry;
    bool hasValue() const override { return value.has_value(); }
    bool compute(ProviderContainer& c) override;

    std::function<T(Ref&)> create;
    std::function<QFuture<T>(Ref&)> createFuture;
    std::optional<AsyncValue<T>> value;
    std::uint64_t generation = 0;
};

} // namespace detail

// What a provider's computation sees: the container, its inputs and its own clean-up.
class Ref {
public:
    Ref(ProviderContainer& c, detail::Entry& self) : container_(c), self_(self) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Reads another provider and recomputes this one whenever that one changes.
    template <class P> auto watch(const P& p);
    // Reads another provider once, without depending on it.
    template <class P> auto read(const P& p);

    // Runs when this value is dropped: before a recomputation and when the container goes.
    void onDispose(std::function<void()> f) { self_.disposers.push_back(std::move(f)); }
    // Drops this provider's value from outside its computation (a signal, a table change).
    std::function<void()> invalidator() const;
    // Reads the database again after each commit that changes one of these tables.
    void invalidateWhenChanged(Database& db, TableSet tables);
    // Recomputes after each emission of the sender's signal.
    template <class Sender, class Signal> void invalidateOn(const Sender* sender, Signal signal) {
        auto connection = QObject::connect(sender, signal, [inv = invalidator()] { inv(); });
        onDispose([connection] { QObject::disconnect(connection); });
    }

    ProviderContainer& container() { return container_; }

private:
    ProviderContainer& container_;
    detail::Entry& self_;
};

// The one container of the process: providers are built lazily on first read and kept until
// they are invalidated or an input changes; a value that changed is announced through Qt signals.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <class T> T read(const Provider<T>& p) {
        auto& e = entry(p);
        ensureFresh(e);
        return *e.value;
    }
    template <class T> AsyncValue<T> read(const AsyncProvider<T>& p) {
        auto& e = entry(p);
        ensureFresh(e);
        return *e.value;
    }

    template <class T> void set(const StateProvider<T>& p, T value) {
        auto& e = entry(p);
        ensureFresh(e);
        if (!detail::differs(*e.value, value)) return;
        e.value = std::move(value);
        announce(e);
    }

    // Replaces a provider's computation (tests, start-up's database).
    template <class T> void override(const Provider<T>& p, T value) {
        overrideWith(p, std::function<T(Ref&)>([value](Ref&) { return value; }));
    }
    template <class T> void overrideWith(const Provider<T>& p, std::function<T(Ref&)> create) {
        auto& e = entry(p);
        e.create = std::move(create);
        refresh(e);
    }
    template <class T> void overrideWith(const AsyncProvider<T>& p, std::function<T(Ref&)> create) {
        auto& e = entry(p);
        e.create = std::move(create);
        e.createFuture = nullptr;
        refresh(e);
    }

    // Drops the cached value; recomputed at once when something follows it, else on next read.
    void invalidate(const ProviderBase& p);
    template <class K, class P, class Less> void invalidate(const ProviderFamily<K, P, Less>& family) {
        for (const auto* member : family.members()) invalidate(*member);
    }

    // The notifier of a provider, for connecting to its changed() signal.
    ProviderNotifier* notifier(const ProviderBase& p);
    // Reads the provider (so that it is alive) and calls f after each change of its value.
    template <class P, class F> QMetaObject::Connection listen(const P& p, const QObject* context, F f) {
        read(p);
        return connect(notifier(p), &ProviderNotifier::changed, context, std::move(f));
    }

    bool hasValue(const ProviderBase& p) const;
    // How often the provider's value was computed so far, for tests and benchmarks that count
    // the work a change sets off.
    int computations(const ProviderBase& p) const;

Q_SIGNALS:
    void providerChanged(const QString& name);

private:
    friend class Ref;
    template <class T> friend struct detail::ValueEntry;
    template <class T> friend struct detail::AsyncEntry;

    template <class T> detail::ValueEntry<T>& entry(const Provider<T>& p) {
        if (auto* e = find(p)) return static_cast<detail::ValueEntry<T>&>(*e);
        auto made = std::make_unique<detail::ValueEntry<T>>(p);
        made->create = p.create();
        auto& ref = *made;
        entries_.emplace(&p, std::move(made));
        return ref;
    }
    template <class T> detail::AsyncEntry<T>& entry(const AsyncProvider<T>& p) {
        if (auto* e = find(p)) return static_cast<detail::AsyncEntry<T>&>(*e);
        auto made = std::make_unique<detail::AsyncEntry<T>>(p);
        made->create = p.create();
        made->createFuture = p.createFuture();
        auto& ref = *made;
        entries_.emplace(&p, std::move(made));
        return ref;
    }
    template <class T> void settle(detail::AsyncEntry<T>& e, const std::optional<T>& previous, QFuture<T> done);

    detail::Entry* find(const ProviderBase& p) const;
    void ensureFresh(detail::Entry& e);
    bool recompute(detail::Entry& e);
    void dispose(detail::Entry& e);
    void refresh(detail::Entry& e);
    void announce(detail::Entry& e);
    bool followed(const detail::Entry& e) const;
    void link(detail::Entry& dependent, const ProviderBase& dependency);

    std::map<const ProviderBase*, std::unique_ptr<detail::Entry>> entries_;
    std::map<const ProviderBase*, ProviderNotifier*> notifiers_;
};

template <class P> auto Ref::watch(const P& p) {
    auto value = container_.read(p);
    container_.link(self_, p);
    return value;
}

template <class P> auto Ref::read(const P& p) { return container_.read(p); }

namespace detail {

template <class T> bool ValueEntry<T>::compute(ProviderContainer& c) {
    std::optional<T> before = std::move(value);
    value.reset();
    Ref ref(c, *this);
    value.emplace(create(ref));
    return !before || differs(*before, *value);
}

template <class T> bool AsyncEntry<T>::compute(ProviderContainer& c) {
    std::optional<AsyncValue<T>> before = std::move(value);
    value.reset();
    std::optional<T> previous = before ? before->valueOrPrevious() : std::nullopt;
    std::uint64_t mine = ++generation;
    Ref ref(c, *this);
    if (create) {
        try {
            value = AsyncValue<T>::data(create(ref));
        } catch (...) {
            value = AsyncValue<T>::error(std::current_exception(), previous);
        }
    } else {
        QFuture<T> future;
        try {
            future = createFuture(ref);
        } catch (...) {
            value = AsyncValue<T>::error(std::current_exception(), previous);
            return true;
        }
        if (future.isFinished()) {
            c.settle(*this, previous, future);
        } else {
            value = AsyncValue<T>::loading(previous);
            // Tied to the application: a container gone before the answer drops it (a dead
            // context would trip Qt's assertion).
            future.then(QCoreApplication::instance(), [&c, alive = QPointer(&c), this, mine, previous](QFuture<T> done) {
                if (!alive || mine != generation) return;
                c.settle(*this, previous, done);
                c.announce(*this);
            });
        }
    }
    return !before || differs(*before, *value);
}

} // namespace detail

template <class T>
void ProviderContainer::settle(detail::AsyncEntry<T>& e, const std::optional<T>& previous, QFuture<T> done) {
    try {
        done.waitForFinished();
        if (done.resultCount() > 0) e.value = AsyncValue<T>::data(done.result());
        else e.value = AsyncValue<T>::error(std::make_exception_ptr(std::runtime_error("cancelled")), previous);
    } catch (...) {
        e.value = AsyncValue<T>::error(std::current_exception(), previous);
    }
}

} // namespace zp
