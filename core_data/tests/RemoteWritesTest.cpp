#include "RepositoryFixture.h"

#include "core_data/repositories/RemoteWrites.h"

namespace zp {
namespace {

using test::RepositoryTest;

class RemoteWrites : public RepositoryTest {
protected:
    void execute(const std::string& sql, const ColumnValues& values, const std::string& id = {}) {
        Params params;
        for (const auto& [_, value] : values) params.push_back(value);
        if (!id.empty()) params.push_back(id);
        db->execute(sql, params);
    }
    static std::vector<std::string_view> names(const ColumnValues& values) {
        std::vector<std::string_view> out;
        for (const auto& [name, _] : values) out.push_back(name);
        return out;
    }
};

// A peer's insert and a later patch of it leave the row stamped by the writing peer; no
// operation-log row is written.
TEST_F(RemoteWrites, InsertAndPatchStampTheRowByThePeersWrite) {
    ColumnValues insert = synced::remoteInsertStamp("t1", {500, "dev-p"});
    insert.emplace_back("title", std::string("From the peer"));
    execute(synced::remoteInsertSql("todo", names(insert)), insert);
    auto row = db->todo().findById("t1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->createdAt, 500);
    EXPECT_EQ(row->updatedAt, 500);
    EXPECT_EQ(row->originDeviceId, "dev-p");
    EXPECT_EQ(row->rev, 1);

    // The id taken by now: the insert changes nothing.
    ColumnValues again = synced::remoteInsertStamp("t1", {900, "dev-q"});
    again.emplace_back("title", std::string("Other"));
    execute(synced::remoteInsertSql("todo", names(again)), again);
    EXPECT_EQ(db->todo().findById("t1")->title, "From the peer");

    // A patch older than the row keeps the row's time; the device and rev move all the same.
    ColumnValues patch{{"title", std::string("Changed")}};
    for (auto& stamp : synced::remotePatchStamp(row->updatedAt, {300, "dev-q"})) patch.push_back(stamp);
    execute(synced::remotePatchSql("todo", names(patch), true), patch, "t1");
    row = db->todo().findById("t1");
    EXPECT_EQ(row->title, "Changed");
    EXPECT_EQ(row->updatedAt, 500);
    EXPECT_EQ(row->originDeviceId, "dev-q");
    EXPECT_EQ(row->rev, 2);

    ColumnValues later{{"title", std::string("Later")}};
    for (auto& stamp : synced::remotePatchStamp(row->updatedAt, {700, "dev-p"})) later.push_back(stamp);
    execute(synced::remotePatchSql("todo", names(later), true), later, "t1");
    row = db->todo().findById("t1");
    EXPECT_EQ(row->updatedAt, 700);
    EXPECT_EQ(row->rev, 3);
    EXPECT_TRUE(log().empty());
}

} // namespace
} // namespace zp
