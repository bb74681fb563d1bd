/*
 * Turns a study session into a plan item: the two instants and the section length become a date
 * with a start and end minute, which go to the plan-item repository with the trimmed title. Both
 * public calls share writeNow and do the work on the caller's thread before they return. They
 * differ in how a failure is told: one through the future, the other through a log line.
 */
#include "apps/desktop/src/state/learning/LearningBackfillWriter.h"

#include "apps/desktop/src/state/DataProviders.h"
#include "core_domain/Dates.h"

#include <QDebug>
#include <QFuture>

#include <algorithm>

namespace zp {

namespace {

// Seconds are dropped, so a valid time gives 0 to 1439.
std::int64_t minuteOfDay(const QDateTime& t) {
    const QTime time = t.time();
    return time.hour() * 60 + time.minute();
}

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

} // namespace

LearningBackfillMinutes learningBackfillMinutes(const QDateTime& now, const QDateTime& startedAt,
                                                std::int64_t sectionMinutes) {
    // If now lies before startedAt, as after a clock set back, the item starts at now and gets the
    // section's length.
    const QDateTime& first = now < startedAt ? now : startedAt;
    LearningBackfillMinutes out;
    out.date = isoDate(first.date());
    out.start = minuteOfDay(first);
    // A session that ran past midnight reaches the end of its own day.
    const std::int64_t nowMinute = now.date() > first.date() ? 1439 : minuteOfDay(now);
    // Started 22:50 (1370) with a 30 minute section and now 23:05 (1385), the end is 1400, which
    // is 23:20. Started 23:40 (1420) and still running after midnight, the larger value is 1450
    // and the cap makes it 1439.
    out.end = std::min<std::int64_t>(std::max(nowMinute, out.start + sectionMinutes), 1439);
    return out;
}

std::optional<std::string> LearningBackfillWriter::writeNow(const QDateTime& now, const std::string& materialId,
                                                            const std::string& sectionId,
                                                            std::int64_t sectionMinutes, const QDateTime& startedAt,
                                                            const std::string& title) const {
    const std::string name = trimmed(title);
    // A title of nothing but whitespace stops here, before the container is read.
    if (name.empty()) return std::nullopt;
    const LearningBackfillMinutes minutes = learningBackfillMinutes(now, startedAt, sectionMinutes);
    auto repos = container_.read(repositoriesProvider);
    return repos->planItem.createLearningBackfill({.date = minutes.date,
                                                   .materialId = materialId,
                                                   .plannedEnd = minutes.end,
                                                   .plannedStart = minutes.start,
                                                   .sectionId = sectionId,
                                                   .title = name});
}

QFuture<std::optional<std::string>> LearningBackfillWriter::write(const QDateTime& now, const std::string& materialId,
                                                                  const std::string& sectionId,
                                                                  std::int64_t sectionMinutes,
                                                                  const QDateTime& startedAt,
                                                                  const std::string& title) const {
    try {
        return QtFuture::makeReadyFuture(writeNow(now, materialId, sectionId, sectionMinutes, startedAt, title));
    } catch (...) {
        // The exception keeps its own type and is thrown again when the caller takes the result,
        // so write itself does not throw for a repository error.
        return QtFuture::makeExceptionalFuture<std::optional<std::string>>(std::current_exception());
    }
}

void LearningBackfillWriter::writeInBackground(const QDateTime& now, const std::string& materialId,
                                               const std::string& sectionId, std::int64_t sectionMinutes,
                                               const QDateTime& startedAt, const std::string& title) const {
    try {
        writeNow(now, materialId, sectionId, sectionMinutes, startedAt, title);
    } catch (const std::exception& e) {
        // The multi-argument arg fills the places in one pass, so a percent sign in an id or in
        // the error text is not taken for a place marker.
        qInfo().noquote() << QStringLiteral("learning.backfill.error=%1:%2 %3")
                                 .arg(QString::fromStdString(materialId), QString::fromStdString(sectionId),
                                      QString::fromUtf8(e.what()));
    }
}

} // namespace zp
