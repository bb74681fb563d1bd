#pragma once

#include "apps/desktop/src/platform/BoundedHttpGet.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <filesystem>

class QObject;

namespace zp {

// Streams the address into local through "<local>.part", so the final name only ever holds a
// complete body and the part file never outlives the transfer. The answer is the failure's
// message ("http 404", "response too large", "timed out", …), empty once the file is in place.
// The continuation runs on context.
QFuture<QString> fetchFileThroughPart(const QUrl& url, HttpGetOptions options, const std::filesystem::path& local,
                                      QObject* context, bool refuseEmpty);

// Moves a complete part file over local; the failure's message, else empty.
QString replaceWithPart(const std::filesystem::path& part, const std::filesystem::path& local);

// "<local>.part".
std::filesystem::path partPathOf(const std::filesystem::path& local);

// Deletes the file if it is there; errors are of no interest to the caller.
void deleteQuietly(const std::filesystem::path& file);

} // namespace zp
