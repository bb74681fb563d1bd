/*
 * Reads and writes whole files for tests, taking std::filesystem paths and doing the work through
 * QFile.
 */
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace zp::test {

// The file's bytes, or "<missing>".
inline std::string readText(const std::filesystem::path& p) {
    QFile f(QString::fromStdU16String(p.u16string()));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// Writes the file, making its folders.
inline void writeText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    QFile f(QString::fromStdU16String(p.u16string()));
    // A failed assertion leaves only this helper; the calling test carries on unless it checks for
    // the failure itself.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace zp::test
