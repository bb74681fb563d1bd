#pragma once

#include <cstdint>

namespace zp::runner {

// HRESULTs as the window channel reports them (signed 32 bits).
inline constexpr std::int32_t kHrOk = 0;
inline constexpr std::int32_t kHrFail = static_cast<std::int32_t>(0x80004005u);        // E_FAIL
inline constexpr std::int32_t kHrInvalidArg = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG
inline constexpr std::int32_t kHrNotImpl = static_cast<std::int32_t>(0x80004001u);     // E_NOTIMPL
inline constexpr std::int32_t kHrOutOfMemory = static_cast<std::int32_t>(0x8007000Eu); // E_OUTOFMEMORY

// The results of giving the main window's taskbar entry its name, step by step.
struct TaskbarSteps {
    std::int32_t hrStore = kHrFail;
    std::int32_t hrCmd = kHrFail;
    std::int32_t hrName = kHrFail;
    std::int32_t hrCommit = kHrFail;
    std::int32_t hrRead = kHrFail;
    std::int32_t hrReg = kHrFail;
    bool readbackOk = false;
};

// The answer to a display name that is missing, not a string or empty: nothing was tried.
inline constexpr TaskbarSteps kInvalidTaskbarName{kHrInvalidArg, kHrFail, kHrFail, kHrFail, kHrFail, kHrInvalidArg, false};

} // namespace zp::runner
