/*
 * Reads the start-up choices from the command line and the environment. For the data folder and
 * the two special modes the arguments are searched first and the variables only afterwards; the
 * text scale comes from variables alone. Each variable is tried under its three prefixes in the
 * order variableNames gives.
 */
#include "apps/desktop/src/app/StartupOptions.h"

#include <cmath>

namespace zp {

namespace {

// The program's earlier names still work for every variable, newest first.
QStringList variableNames(const QString& subject) {
    return {QStringLiteral("ZENPLOT_") + subject, QStringLiteral("WENPAD_") + subject,
            QStringLiteral("QUIMBAROW_") + subject};
}

bool modeRequested(const QStringList& args, const QProcessEnvironment& env, const QString& option,
                   const QString& subject) {
    // With the equals sign included, "--selftest=x" matches but "--selftests" does not. The text
    // after the sign is not looked at.
    const QString withValue = option + QLatin1Char('=');
    for (const QString& arg : args)
        if (arg == option || arg.startsWith(withValue)) return true;
    // A name with another value does not end the search: with ZENPLOT_SELFTEST=0 and
    // WENPAD_SELFTEST=1 the mode is on.
    for (const QString& name : variableNames(subject)) {
        const QString v = env.value(name).trimmed().toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes")) return true;
    }
    return false;
}

} // namespace

std::optional<QString> dataDirOverrideFromArgs(const QStringList& args, const QProcessEnvironment& env) {
    static const QString kOption = QStringLiteral("--data-dir");
    static const QString kPrefix = QStringLiteral("--data-dir=");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.startsWith(kPrefix)) {
            const QString value = arg.mid(kPrefix.size()).trimmed();
            // A blank value is passed over, so "--data-dir=" followed by "--data-dir=/b" gives
            // "/b".
            if (!value.isEmpty()) return value;
        } else if (arg == kOption && i + 1 < args.size()) {
            // The next argument is still looked at as an option in its own turn.
            const QString value = args[i + 1].trimmed();
            if (!value.isEmpty()) return value;
        }
    }
    for (const QString& name : variableNames(QStringLiteral("DATA_DIR"))) {
        const QString value = env.value(name).trimmed();
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

bool selftestRequested(const QStringList& args, const QProcessEnvironment& env) {
    return modeRequested(args, env, QStringLiteral("--selftest"), QStringLiteral("SELFTEST"));
}

bool toastProbeRequested(const QStringList& args, const QProcessEnvironment& env) {
    return modeRequested(args, env, QStringLiteral("--toast-probe"), QStringLiteral("TOAST_PROBE"));
}

double resolveTextScaleFromEnvironment(const QProcessEnvironment& env) {
    // Here a name that is set ends the search even if its value is unusable:
    // ZENPLOT_TEXT_SCALE=abc gives 1.0, whatever WENPAD_TEXT_SCALE holds.
    for (const QString& name : variableNames(QStringLiteral("TEXT_SCALE")))
        if (env.contains(name)) return resolveTextScale(env.value(name));
    return 1.0;
}

double resolveTextScale(const std::optional<QString>& text) {
    if (!text) return 1.0;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 1.0;
}

} // namespace zp
