#pragma once

#include <optional>

namespace zp {

// Whether the platform asks for animations to be switched off. Windows: the client-area
// animation setting; elsewhere never.
bool reducedMotion();

// Tests decide the answer while alive.
class ScopedReducedMotion {
public:
    explicit ScopedReducedMotion(bool reduced);
    ~ScopedReducedMotion();
    ScopedReducedMotion(const ScopedReducedMotion&) = delete;
    ScopedReducedMotion& operator=(const ScopedReducedMotion&) = delete;

private:
    std::optional<bool> previous_;
};

} // namespace zp
