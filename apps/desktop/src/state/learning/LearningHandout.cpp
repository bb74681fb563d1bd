/*
 * Finds the text of a study handout and cuts one section out of it as Markdown blocks. Local
 * candidates are tried in order through the reader passed in, and a download starts only when none
 * of them gave readable text. Both routes end in the same cut, which separates a missing heading
 * from a heading with nothing under it. Phases are reported synchronously, before the function
 * returns its future.
 */
#include "apps/desktop/src/state/learning/LearningHandout.h"

#include "apps/desktop/src/state/learning/LearningDownloads.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFuture>

namespace zp {

namespace {

constexpr qint64 kMaxHandoutBytes = 16LL << 20;

using Kind = LearningStudyBodyFailureKind;

// Two leading backslashes count as a share on every platform. On Windows any mix of two slashes
// does, so "/\server" is caught as well.
bool isNetworkShare(const QString& path) {
    if (path.startsWith(QLatin1String("\\\\"))) return true;
#ifdef _WIN32
    const auto slash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    return path.size() >= 2 && slash(path[0]) && slash(path[1]);
#else
    return false;
#endif
}

std::optional<QString> readAll(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Refuses a file of known size before any of it is loaded.
    if (file.size() > kMaxHandoutBytes) return std::nullopt;
    // Resources and pipes may not know their size up front; read one byte past the limit.
    const QByteArray bytes = file.read(kMaxHandoutBytes + 1);
    if (bytes.size() > kMaxHandoutBytes) return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    // A mark left in front would keep a heading on the first line from starting with "#".
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// The text, when it holds more than white space.
std::optional<QString> readable(const LearningBodyFileReader& readFile, const QString& path) {
    // The reader is passed in and may throw. A throw, a failed read and a blank file all come out
    // as none, so the caller simply moves on to its next candidate.
    try {
        auto text = readFile(path);
        if (!text || text->trimmed().isEmpty()) return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

// No value means the heading was not found; an empty list means it was found but nothing under it
// made a block.
LearningStudyBodyResult fromCut(const std::optional<std::vector<LearningMarkdownBlock>>& cut) {
    if (!cut) return LearningStudyBodyResult::failed(Kind::noMatch);
    if (cut->empty()) return LearningStudyBodyResult::failed(Kind::emptySection);
    return LearningStudyBodyResult::loaded(*cut);
}

QFuture<LearningStudyBodyResult> ready(LearningStudyBodyResult result) { return QtFuture::makeReadyFuture(result); }

} // namespace

std::optional<QString> readLearningBodyFile(const QString& path) {
    try {
        if (path.startsWith(QLatin1String("asset:"))) {
            // Six characters are the length of "asset:", so "asset:docs/a.md" opens ":/docs/a.md".
            QFile asset(QStringLiteral(":/") + path.mid(6));
            return readAll(asset);
        }
        // Tested on the text of the path alone, before QFileInfo would have to ask the share about
        // the file.
        if (isNetworkShare(path)) return std::nullopt;
        const QFileInfo info(path);
        if (!info.isFile()) return std::nullopt;
        QFile file(path);
        return readAll(file);
    } catch (...) {
        return std::nullopt;
    }
}

QString stripLearningSectionSliceSuffix(const QString& title) {
    // Takes ASCII or full-width brackets and is tied to the end, so only the last piece number
    // goes: "A (1/2)(2/3)" becomes "A (1/2)".
    static const QRegularExpression piece(QStringLiteral("[（(][0-9]+/[0-9]+[）)]\\s*$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = title.trimmed();
    QString stripped = trimmed;
    const auto m = piece.match(stripped);
    if (m.hasMatch()) stripped.remove(m.capturedStart(), m.capturedLength());
    stripped = stripped.trimmed();
    return stripped.isEmpty() ? trimmed : stripped;
}

std::optional<std::vector<LearningMarkdownBlock>> cutLearningSection(const QString& text, const QString& sectionTitle,
                                                                     const std::optional<QUrl>& base) {
    // A line with three or more "#" fails here, because white space must follow the first one or
    // two. Deeper headings therefore stay inside the section.
    static const QRegularExpression heading(QStringLiteral("^(#{1,2})\\s+(.*)$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // Only a line that starts with "#" can be a heading; the pattern is tried on those alone.
    const auto headingOf = [](const QString& line) {
        return line.startsWith(QLatin1Char('#')) ? heading.match(line) : QRegularExpressionMatch();
    };
    const QString title = stripLearningSectionSliceSuffix(sectionTitle);
    if (title.isEmpty()) return std::nullopt;
    const QStringList lines = splitLearningLines(text);
    qsizetype start = -1;
    // The first level-2 heading with exactly this text wins, case included. Only the wanted title
    // loses its piece number; the heading in the handout is compared as written.
    for (qsizetype i = 0; i < lines.size() && start < 0; ++i) {
        const auto m = headingOf(lines[i]);
        if (m.hasMatch() && m.capturedLength(1) == 2 && m.captured(2).trimmed() == title) start = i + 1;
    }
    if (start < 0) return std::nullopt;
    // With the lines "# A", "## Verbs", "x", "### y", "## Next", start is 2 and end stops at 4, so
    // "x" and "### y" are the section. Without a further heading it runs to the end of the text.
    qsizetype end = start;
    while (end < lines.size() && !headingOf(lines[end]).hasMatch()) ++end;
    return parseLearningMarkdown(lines.mid(start, end - start).join(QLatin1Char('\n')), base);
}

QFuture<LearningStudyBodyResult> loadLearningSectionBody(const LearningBodyDownloader& download,
                                                         const std::optional<LearningMaterialData>& material,
                                                         const LearningPhaseCallback& onPhase,
                                                         const LearningBodyFileReader& readFile,
                                                         const QString& sectionTitle) {
    if (!material) return ready(LearningStudyBodyResult::failed(Kind::noSource));
    auto phase = [&onPhase](LearningStudyBodyPhase p) {
        if (onPhase) onPhase(p);
    };
    phase(LearningStudyBodyPhase::loading);

    // Without a scheme the source address can't resolve anything, so base stays empty and relative
    // image addresses are kept as written.
    std::optional<QUrl> base;
    const QUrl sourceUrl(QString::fromStdString(material->sourceUrl.value_or("")).trimmed());
    if (sourceUrl.isValid() && !sourceUrl.scheme().isEmpty()) base = sourceUrl;

    static const QRegularExpression absolute(QStringLiteral(R"(^(?:[A-Za-z]:[\\/]|\\\\|/))"));
    const QString source = QString::fromStdString(material->source.value_or(""));
    QStringList candidates;
    // Keeps the order of the calls below, which is the order of preference, and drops blanks and
    // repeats so that no path is read twice.
    auto add = [&candidates](const QString& path) {
        const QString p = path.trimmed();
        if (!p.isEmpty() && !candidates.contains(p)) candidates << p;
    };
    if (source.startsWith(QLatin1String("asset:"))) add(source);
    add(QString::fromStdString(material->downloadedPath.value_or("")));
    // A source that is neither an asset nor an absolute path is not tried as a file, since it
    // would depend on the working directory.
    if (absolute.match(source).hasMatch()) add(source);

    // Tells "a handout was read but lacks the heading" from "nothing could be read". A copy
    // without the heading doesn't end the search, as a later one may have it; an empty section
    // does end it.
    bool handoutRead = false;
    for (const QString& path : candidates) {
        const auto text = readable(readFile, path);
        if (!text) continue;
        const auto cut = cutLearningSection(*text, sectionTitle, base);
        if (cut) return ready(fromCut(cut));
        handoutRead = true;
    }
    // Once any copy was readable, a missing heading is the final answer and no download is tried.
    if (handoutRead) return ready(LearningStudyBodyResult::failed(Kind::noMatch));
    if (!isLearningDownloadSource(material->sourceUrl) || !download)
        return ready(LearningStudyBodyResult::failed(candidates.isEmpty() ? Kind::noSource : Kind::fileMissing));

    phase(LearningStudyBodyPhase::downloading);
    QFuture<std::optional<QString>> downloading;
    // A throw from the call itself happens before there is a future, so onFailed further down
    // could not catch it.
    try {
        downloading = download();
    } catch (...) {
        return ready(LearningStudyBodyResult::failed(Kind::downloadFailed));
    }
    // The captures are copies because the download may finish after this function has returned and
    // its reference parameters are gone. onFailed at the end turns an exception from the download
    // or from the continuation into downloadFailed.
    return downloading
        .then([readFile, sectionTitle, base](const std::optional<QString>& path) {
            if (!path || path->trimmed().isEmpty()) return LearningStudyBodyResult::failed(Kind::downloadFailed);
            const auto text = readable(readFile, *path);
            if (!text) return LearningStudyBodyResult::failed(Kind::downloadFailed);
            return fromCut(cutLearningSection(*text, sectionTitle, base));
        })
        .onFailed([] { return LearningStudyBodyResult::failed(Kind::downloadFailed); });
}

} // namespace zp
