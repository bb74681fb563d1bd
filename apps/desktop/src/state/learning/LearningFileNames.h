#pragma once

#include <QString>
#include <QUrl>

namespace zp {

// The last non-blank decoded path segment of the address, trimmed; else the fallback id
// followed by ".md". Query and fragment play no part.
QString mobileLearningFileNameFromUri(const QUrl& url, const QString& fallbackId);

// A file or folder name that every desktop file system takes: characters Windows refuses
// become "_", blanks go from both ends and dots and blanks from the end, a reserved device
// name (CON, NUL, COM1, …, with any extension) gets "_" after its base name, and the result
// is at most 120 characters. Empty comes back as the fallback.
QString sanitizeMobileLearningPathSegment(const QString& text, const QString& fallback);

} // namespace zp
