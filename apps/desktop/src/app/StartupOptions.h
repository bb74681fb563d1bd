#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace zp {

// Data-folder override: "--data-dir=VALUE" or "--data-dir VALUE" (first non-blank wins),
// else ZENPLOT_DATA_DIR, WENPAD_DATA_DIR, QUIMBAROW_DATA_DIR (first non-blank). Trimmed.
std::optional<QString> dataDirOverrideFromArgs(const QStringList& args,
                                               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// "--selftest" (or "--selftest=..."), else one of the *_SELFTEST variables set to 1/true/yes.
bool selftestRequested(const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// "--toast-probe" (or "--toast-probe=..."), else one of the *_TOAST_PROBE variables.
bool toastProbeRequested(const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The first of the *_TEXT_SCALE variables that is set at all decides; 1.0 otherwise.
double resolveTextScaleFromEnvironment(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// A finite number above 0, else 1.0.
double resolveTextScale(const std::optional<QString>& text);

} // namespace zp
