/*
 * Receives links over the deep link method channel in two ways: listenDeepLink takes those that
 * arrive while the program runs, readInitialDeepLink asks once for the link that started it. Both
 * accept only text and drop blank links after trimming.
 */
#include "apps/desktop/src/platform/DeepLinks.h"

#include "embedding/MethodChannel.h"

namespace zp {

void listenDeepLink(std::function<void(const std::string& link)> handler, embedding::BinaryMessenger* messenger) {
    embedding::MethodChannel(deepLinkChannelName, messenger)
        .setMethodCallHandler([handler = std::move(handler)](const embedding::MethodCall& call) {
            // The type is checked before toString, which would otherwise turn a number into text
            // and pass it on as a link.
            if (call.method == QLatin1String("onDeepLink") && call.arguments.typeId() == QMetaType::QString) {
                const QString link = call.arguments.toString().trimmed();
                if (!link.isEmpty() && handler) handler(link.toStdString());
            }
            // The host gets success even for an unknown method or an ignored argument.
            return embedding::MethodResult::success();
        });
}

void stopListeningDeepLink(embedding::BinaryMessenger* messenger) {
    // An empty function takes the place of the handler set by listenDeepLink.
    embedding::MethodChannel(deepLinkChannelName, messenger).setMethodCallHandler({});
}

std::optional<std::string> readInitialDeepLink(embedding::BinaryMessenger* messenger) {
    const embedding::MethodResult result =
        embedding::MethodChannel(deepLinkChannelName, messenger).invokeMethod("getInitialLink");
    if (!result.ok || result.value.typeId() != QMetaType::QString) return std::nullopt;
    const QString link = result.value.toString().trimmed();
    if (link.isEmpty()) return std::nullopt;
    return link.toStdString();
}

} // namespace zp
