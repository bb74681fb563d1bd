#include "core_sync/FieldStamps.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

constexpr std::int64_t unknown = FieldStamp::unknownLamport;

TEST(FieldStamp, OrdersByTimeThenLamportThenDevice) {
    struct Case {
        FieldStamp earlier, later;
        const char* why;
    };
    const Case cases[] = {
        {{100, "z", 9}, {101, "a", 1}, "time first"},
        {{100, "z", 3}, {100, "a", 4}, "the higher Lamport number at the same time"},
        {{100, "a", 4}, {100, "b", 4}, "the device that sorts later at the same number"},
        {{100, "a", 9}, {100, "b", unknown}, "an insert of unknown writes goes by the device first"},
        {{100, "a", unknown}, {100, "b", 1}, "against a known one too"},
        {{100, "a", 1}, {100, "a", unknown}, "then by the number"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(c.earlier, c.later) << c.why;
        EXPECT_GT(c.later, c.earlier) << c.why;
    }
    EXPECT_EQ((FieldStamp{100, "a", 4} <=> FieldStamp{100, "a", 4}), std::strong_ordering::equal);
}

TEST(FieldStamp, TextFormRoundTripsAndRefusesWhatIsNoStamp) {
    const FieldStamp stamp{1750000000000, "dev|x", 42};
    EXPECT_EQ(stamp.encode(), "1750000000000|dev|x|42");
    EXPECT_EQ(FieldStamp::parse(stamp.encode()), stamp);
    // Applied versions and cursors carry no Lamport number after the device.
    EXPECT_EQ(FieldStamp::parse("7|dev-a"), (FieldStamp{7, "dev-a", 0}));
    EXPECT_EQ(FieldStamp::parse("7|"), (FieldStamp{7, "", 0}));
    EXPECT_EQ(FieldStamp::parse("7|dev|x"), (FieldStamp{7, "dev|x", 0}));
    for (const char* bad : {"", "|dev", "x|dev", "7", "7x|dev", " 7|dev"}) EXPECT_FALSE(FieldStamp::parse(bad)) << bad;
}

TEST(FieldStamps, AFieldsStampIsItsLatestKnownWrite) {
    FieldStamps fields;
    fields.inserted = {50, "me", unknown};
    EXPECT_EQ(fields.of("title"), fields.inserted) << "a row whose writes are unknown goes by its insert";

    fields.logged["title"] = {60, "me", 5};
    EXPECT_EQ(fields.of("title"), (FieldStamp{60, "me", 5}));
    EXPECT_EQ(fields.of("note"), FieldStamp{}) << "a field no write named holds its default: any write beats it";

    fields.set("title", {70, "peer", 6});
    fields.set("note", {40, "peer", 2});
    EXPECT_EQ(fields.of("title"), (FieldStamp{70, "peer", 6})) << "the later of logged and kept";
    EXPECT_EQ(fields.of("note"), (FieldStamp{40, "peer", 2}));
    fields.set("*", {80, "peer", 7});
    EXPECT_EQ(fields.of("note"), (FieldStamp{80, "peer", 7})) << "a stamp kept for every field counts for each";
    fields.set("title", {90, "peer", 8});
    EXPECT_EQ(fields.remote.size(), 3u) << "setting again replaces";
    ASSERT_NE(fields.kept("title"), nullptr);
    EXPECT_EQ(*fields.kept("title"), "90|peer|8");
    EXPECT_EQ(fields.kept("other"), nullptr);
}

TEST(FieldMerge, DecidesEachFieldByValueStampAndPendingWrite) {
    const FieldStamp older{100, "a", 1}, newer{200, "b", 2};
    using D = FieldDecision;
    struct Case {
        SqlValue local, remote;
        FieldStamp localStamp, remoteStamp;
        bool pending;
        FieldMerge expected;
        const char* why;
    };
    const Case cases[] = {
        {std::string("x"), std::string("y"), older, newer, false, {D::write, true}, "a later write wins"},
        {std::string("x"), std::string("y"), newer, older, false, {D::keep, false}, "an earlier one loses"},
        {std::string("x"), std::string("y"), newer, newer, false, {D::keep, false}, "an equal stamp changes nothing"},
        {std::string("x"), std::string("y"), older, newer, true, {D::conflict, false}, "an unsent local change conflicts"},
        {std::string("x"), std::string("y"), newer, older, true, {D::conflict, false}, "whatever the stamps"},
        {std::string("x"), std::string("x"), older, newer, true, {D::keep, true}, "an equal value never conflicts"},
        {std::string("x"), std::string("x"), older, newer, false, {D::keep, true}, "it only moves the stamp"},
        {std::string("x"), std::string("x"), newer, older, false, {D::keep, false}, "not back"},
        {std::int64_t(1), 1.0, older, newer, false, {D::keep, true}, "1 equals 1.0"},
        {std::int64_t(5), std::string("5"), older, newer, false, {D::write, true}, "a number never equals a text"},
        {SqlValue(), std::int64_t(0), older, newer, false, {D::write, true}, "NULL equals only NULL"},
        {SqlValue(), SqlValue(), older, newer, true, {D::keep, true}, "NULL against NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeField(c.local, c.remote, c.localStamp, c.remoteStamp, c.pending), c.expected) << c.why;
}

} // namespace
} // namespace zp
