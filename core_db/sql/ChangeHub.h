#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zp {

using TableSet = std::set<std::string>;

// Tells listeners which tables changed, once per committed write (never after a rollback).
class ChangeHub {
public:
    using Listener = std::function<void(const TableSet&)>;

    // The listener stays registered while the returned handle lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<ChangeHub*> hub, int id) : hub_(std::move(hub)), id_(id) {}
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        std::weak_ptr<ChangeHub*> hub_;
        int id_ = 0;
    };

    ChangeHub();
    ~ChangeHub();

    [[nodiscard]] Subscription listen(Listener listener);
    void emit(const TableSet& tables);

private:
    void remove(int id) { listeners_.erase(id); }

    std::shared_ptr<ChangeHub*> self_;
    std::map<int, std::shared_ptr<Listener>> listeners_;
    int nextId_ = 1;
};

} // namespace zp
