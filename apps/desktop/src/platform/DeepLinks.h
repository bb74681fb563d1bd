#pragma once

#include "embedding/BinaryMessenger.h"

#include <functional>
#include <optional>
#include <string>

namespace zp {

// The channel through which a phone's host hands over links that opened the app. The desktop
// registers no host, so nothing arrives and the initial link is none.
inline constexpr const char* deepLinkChannelName = "com.zenplot.app/deeplink";

// Every "onDeepLink" call with a non-blank text reaches the handler, trimmed.
void listenDeepLink(std::function<void(const std::string& link)> handler,
                    embedding::BinaryMessenger* messenger = nullptr);
void stopListeningDeepLink(embedding::BinaryMessenger* messenger = nullptr);
// None when no host answers, the host fails, or the link is blank.
std::optional<std::string> readInitialDeepLink(embedding::BinaryMessenger* messenger = nullptr);

} // namespace zp
