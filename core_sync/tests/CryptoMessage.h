#pragma once

#include "core_sync/SyncCrypto.h"

#include <string>

namespace zp::test {

// The message of the SyncCryptoException the call throws, or a note that it threw none.
template <class F> std::string cryptoMessage(F&& call) {
    try {
        call();
    } catch (const SyncCryptoException& e) {
        return e.message();
    }
    return "(no SyncCryptoException)";
}

} // namespace zp::test
