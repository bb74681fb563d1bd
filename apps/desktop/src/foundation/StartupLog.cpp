/*
 * Appends time-stamped lines to the start-up log, opening and closing the file on each call so
 * that no handle is kept between messages.
 */
#include "apps/desktop/src/foundation/StartupLog.h"

#include "core_domain/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace zp {

QString startupLogTimestamp(std::int64_t micros) {
    std::int64_t millis = micros / 1000;
    std::int64_t rest = micros % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 µs gives 0 ms and
    // -1, corrected to -1 ms and 999. For 1234005 µs the text ends in .234 followed by 005.
    if (rest < 0) {
        rest += 1000;
        --millis;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (rest != 0) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

void logStartup(const std::optional<QString>& folder, const QString& message) {
    if (!folder) return;
    // Written synchronously on the UI thread, so call order is file order.
    QFile file(*folder + QDir::separator() + QLatin1String(kStartupLogFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write((startupLogTimestamp(nowMicros()) + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8());
    file.flush();
}

} // namespace zp
