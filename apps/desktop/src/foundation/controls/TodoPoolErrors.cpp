/*
 * Turns a caught exception into display text by rethrowing it and sorting it by type.
 */
#include "apps/desktop/src/foundation/controls/TodoPoolErrors.h"

#include "core_domain/Errors.h"

namespace zp {

QString poolErrorText(std::exception_ptr error, bool stateAsMessage, bool argumentAsMessage) {
    try {
        // Needs a non-null pointer: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const StateError& e) {
        // The specific handlers stand before std::exception, as the first match wins.
        return QString::fromStdString(stateAsMessage ? e.message() : std::string(e.what()));
    } catch (const InvalidArgumentError& e) {
        return QString::fromStdString(argumentAsMessage ? e.message() : std::string(e.what()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace zp
