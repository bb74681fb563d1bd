#pragma once

#include "apps/desktop/src/state/learning/LearningMarkdown.h"
#include "core_db/tables/LearningTables.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

enum class LearningStudyBodyPhase { loading, downloading };

enum class LearningStudyBodyFailureKind { noSource, fileMissing, downloadFailed, noMatch, emptySection };

// Either the section's blocks or why there are none.
struct LearningStudyBodyResult {
    std::optional<std::vector<LearningMarkdownBlock>> blocks;
    LearningStudyBodyFailureKind failure = LearningStudyBodyFailureKind::noSource;

    static LearningStudyBodyResult loaded(std::vector<LearningMarkdownBlock> blocks) { return {std::move(blocks), {}}; }
    static LearningStudyBodyResult failed(LearningStudyBodyFailureKind kind) { return {std::nullopt, kind}; }
    bool isLoaded() const { return blocks.has_value(); }
    bool operator==(const LearningStudyBodyResult&) const = default;
};

// Reads a handout: its text, or none when it cannot be read.
using LearningBodyFileReader = std::function<std::optional<QString>(const QString& path)>;
// Downloads the material's handout; the local path, or none.
using LearningBodyDownloader = std::function<QFuture<std::optional<QString>>()>;
using LearningPhaseCallback = std::function<void(LearningStudyBodyPhase)>;

// A path "asset:<path>" reads the packaged asset ":/<path>"; any other path a local file. A
// network share is never read, nor a file over 16 MiB; a leading byte-order mark is dropped.
std::optional<QString> readLearningBodyFile(const QString& path);

// "Verbs（2/3）" → "Verbs": every piece of a long section finds the heading of the whole one. A
// title that is only a piece number stays as it is.
QString stripLearningSectionSliceSuffix(const QString& title);

// The blocks under the level-2 heading that equals the title, up to the next level-1 or
// level-2 heading; none when no such heading exists.
std::optional<std::vector<LearningMarkdownBlock>> cutLearningSection(const QString& text, const QString& sectionTitle,
                                                                     const std::optional<QUrl>& base);

// Finds the handout among the asset, the downloaded copy and a local file, downloads it when
// none of them could be read and a downloader is given, and cuts the section out of it. Every
// failure ends in a failure kind; the future never fails.
QFuture<LearningStudyBodyResult> loadLearningSectionBody(const LearningBodyDownloader& download,
                                                         const std::optional<LearningMaterialData>& material,
                                                         const LearningPhaseCallback& onPhase,
                                                         const LearningBodyFileReader& readFile,
                                                         const QString& sectionTitle);

} // namespace zp
