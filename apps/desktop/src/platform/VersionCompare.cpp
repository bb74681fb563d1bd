/*
 * Compares dotted version texts number by number, not as strings, so 1.10 is newer than 1.9. Each
 * text is stripped of its prefix and build suffix, split at the dots and turned into integers; the
 * first unequal pair decides.
 */
#include "apps/desktop/src/platform/VersionCompare.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zp {
namespace {

// Optional sign and ASCII digits only, like a strict integer parse; anything else (or an
// overflow) is not a number.
std::int64_t partValue(QStringView field) {
    // A lone sign fails the digit check and gives 0, as does an empty field; "3-beta" also gives
    // 0, since the whole field must be a number.
    field = field.trimmed();
    bool ok = false;
    qlonglong value = 0;
    bool asciiDigits = !field.isEmpty();
    for (qsizetype i = 0; i < field.size(); ++i) {
        QChar c = field[i];
        if (i == 0 && (c == u'+' || c == u'-') && field.size() > 1) continue;
        if (c < u'0' || c > u'9') {
            asciiDigits = false;
            break;
        }
    }
    if (asciiDigits) value = field.toLongLong(&ok);
    return ok ? value : 0;
}

std::vector<std::int64_t> versionParts(const QString& text) {
    QString v = text.trimmed();
    if (v.startsWith(u'v') || v.startsWith(u'V')) v.remove(0, 1);
    // Cut before splitting, because a suffix may contain dots: "v2.1+build.5" becomes 2, 1.
    qsizetype plus = v.indexOf(u'+');
    if (plus >= 0) v.truncate(plus);
    std::vector<std::int64_t> parts;
    for (QStringView field : QStringView(v).split(u'.')) parts.push_back(partValue(field));
    return parts;
}

} // namespace

int compareVersions(const QString& version, const QString& against) {
    const auto a = versionParts(version);
    const auto b = versionParts(against);
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0".
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t x = i < a.size() ? a[i] : 0;
        std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

} // namespace zp
