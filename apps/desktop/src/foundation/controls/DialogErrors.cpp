/*
 * Turns a caught exception into display text by rethrowing it and letting the first matching
 * handler choose the wording; the pointer must not be null, because rethrowing that is undefined.
 */
#include "apps/desktop/src/foundation/controls/DialogErrors.h"

#include "core_domain/Errors.h"

namespace zp {

QString errorMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const StateError& e) {
        return QString::fromStdString(e.message());
    } catch (const InvalidArgumentError& e) {
        return QString::fromStdString(e.message());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace zp
