/*
 * Takes a file name out of an address and makes text fit to be a file or folder name. The two
 * functions don't call each other: the first returns a decoded segment as it finds it, and only
 * the second replaces refused characters.
 */
#include "apps/desktop/src/state/learning/LearningFileNames.h"

#include <QRegularExpression>
#include <QStringList>

namespace zp {

namespace {

constexpr qsizetype kMaxSegmentLength = 120;

QString withoutTrailingDotsAndBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('.') || text[end - 1] == QLatin1Char(' '))) --end;
    text.truncate(end);
    return text;
}

bool isReservedDeviceName(const QString& base) {
    static const QRegularExpression reserved(QStringLiteral("^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(base.trimmed()).hasMatch();
}

} // namespace

QString mobileLearningFileNameFromUri(const QUrl& url, const QString& fallbackId) {
    // Decoding comes before the split, so an escaped slash cuts too: "a%2Fb.md" gives "b.md".
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        const QString segment = it->trimmed();
        if (!segment.isEmpty()) return segment;
    }
    return fallbackId + QStringLiteral(".md");
}

QString sanitizeMobileLearningPathSegment(const QString& text, const QString& fallback) {
    static const QString refused = QStringLiteral("<>:\"|?*\\/");
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) out += (ch.unicode() < 32 || refused.contains(ch)) ? QChar(u'_') : ch;
    // Control characters are already "_" here, so a leading tab stays as "_" and is not trimmed
    // away.
    out = withoutTrailingDotsAndBlanks(out.trimmed());

    const qsizetype dot = out.indexOf(QLatin1Char('.'));
    // The underscore goes before the first dot: "nul.tar.gz" becomes "nul_.tar.gz". It may
    // lengthen the name, so the length is checked afterwards.
    if (isReservedDeviceName(dot < 0 ? out : out.left(dot))) out.insert(dot < 0 ? out.size() : dot, QLatin1Char('_'));

    if (out.size() > kMaxSegmentLength) {
        qsizetype cut = kMaxSegmentLength;
        if (out[cut - 1].isHighSurrogate()) --cut; // never half a character
        // The cut can expose a new blank or dot at the end.
        out = withoutTrailingDotsAndBlanks(out.left(cut).trimmed());
    }
    return out.isEmpty() ? fallback : out;
}

} // namespace zp
