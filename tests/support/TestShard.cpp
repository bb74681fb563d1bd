/*
 * Turns a shard flag into a GoogleTest filter by walking the registered tests and naming those
 * that belong to the shard. Without the flag, the filter is left alone.
 */
#include "tests/support/TestShard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace zp::test {
namespace {

bool disabled(const char* name) { return std::strncmp(name, "DISABLED_", 9) == 0; }

} // namespace

bool selectShard(int& argc, char** argv) {
    constexpr const char* flag = "--zp-shard=";
    int found = -1;
    // If the flag is repeated, the last one counts and only that one is removed.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) found = i;
    if (found < 0) return true;
    const std::string value = argv[found] + std::strlen(flag);
    // The shift includes the null pointer that ends argv.
    for (int i = found; i < argc; ++i) argv[i] = argv[i + 1];
    --argc;

    unsigned index = 0, count = 0;
    char rest = 0;
    // The extra %c catches trailing text: "1/4" converts two fields, "1/4x" three.
    if (std::sscanf(value.c_str(), "%u/%u%c", &index, &count, &rest) != 2 || count == 0 || index >= count) {
        std::fprintf(stderr, "--zp-shard=%s: expected I/N with 0 <= I < N\n", value.c_str());
        return false;
    }
    std::string filter;
    unsigned position = 0;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
        if (disabled(suite.name())) continue;
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (disabled(info.name())) continue;
            // Only enabled tests advance the position, so disabled ones don't unbalance the
            // shards. With 1/3, positions 1, 4 and 7 are taken.
            if (position++ % count != index) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(suite.name()) + "." + info.name();
        }
    }
    // An empty filter would run everything.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return true;
}

} // namespace zp::test
