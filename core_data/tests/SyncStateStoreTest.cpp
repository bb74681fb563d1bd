#include "RepositoryFixture.h"

#include "core_data/repositories/SyncStateStore.h"

namespace zp {
namespace {

using test::RepositoryTest;

// Every local value of sync_state is stamped by one rule, never logged.
TEST_F(RepositoryTest, SyncStateStoreStampsEveryLocalValueByOneRule) {
    SyncStateStore store(*db);
    const std::size_t logged = log().size();
    EXPECT_EQ(store.read("sync_device_name"), std::nullopt);

    store.write("sync_device_name", "Desk", "dev-a", 100);
    auto row = db->syncState().findById("sync_device_name");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, "sync_device_name");
    EXPECT_EQ(row->value, "Desk");
    EXPECT_EQ(row->createdAt, 100);
    EXPECT_EQ(row->updatedAt, 100);
    EXPECT_EQ(row->originDeviceId, "dev-a");
    EXPECT_EQ(row->rev, 1);

    // A later write keeps the row's origin and creation, moves its time and rev, and brings a
    // deleted row back.
    db->execute("UPDATE sync_state SET deleted_at = 150 WHERE id = 'sync_device_name'");
    EXPECT_EQ(store.read("sync_device_name"), std::nullopt);
    store.write("sync_device_name", "Laptop", "dev-b", 200);
    row = db->syncState().findById("sync_device_name");
    EXPECT_EQ(row->value, "Laptop");
    EXPECT_EQ(row->createdAt, 100);
    EXPECT_EQ(row->updatedAt, 200);
    EXPECT_EQ(row->originDeviceId, "dev-a");
    EXPECT_EQ(row->rev, 2);
    EXPECT_EQ(row->deletedAt, std::nullopt);
    EXPECT_EQ(store.read("sync_device_name"), "Laptop");

    store.write("sync_pair_salt", "salt", "dev-a", 300);
    store.remove({"sync_pair_salt", "sync_pair_key"});
    EXPECT_FALSE(db->syncState().findById("sync_pair_salt"));
    EXPECT_EQ(store.read("sync_device_name"), "Laptop");
    EXPECT_EQ(log().size(), logged);
}

} // namespace
} // namespace zp
