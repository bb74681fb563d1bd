#include "core_data/QuadrantStyle.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_data/tests/RepositoryFixture.h"

using namespace zp;

namespace {

class WebDav : public test::RepositoryTest {
protected:
    WebDavConfigStore store{*db};
};

} // namespace

TEST_F(WebDav, SavesOneRowPerKeyAndNothingToTheLog) {
    EXPECT_EQ(store.read(), (WebDavConfigData{}));
    store.save({.deviceId = "dev-a", .endpoint = "https://dav.example.com/zp", .remoteUser = "alice"});
    clock.advanceMillis(1000);
    store.save({.deviceId = "dev-a", .endpoint = "https://dav.example.com/v2", .remoteUser = "bob"});

    EXPECT_EQ(store.read(), (WebDavConfigData{.endpoint = "https://dav.example.com/v2", .remoteUser = "bob"}));
    auto row = db->syncState().findById(std::string("webdav_endpoint"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, "webdav_endpoint");
    EXPECT_EQ(row->updatedAt, start + 1000);
    EXPECT_EQ(db->syncState().count("key LIKE 'webdav_%'"), 2);
    EXPECT_EQ(db->oplog().count(), 0);
}

TEST_F(WebDav, APasswordInTheAddressIsNeverStored) {
    store.save({.deviceId = "dev-a", .endpoint = "https://alice:s3cret@dav.example.com/zp", .remoteUser = "alice"});
    EXPECT_EQ(store.read().endpoint, "https://alice@dav.example.com/zp");
    EXPECT_EQ(dump().find("s3cret"), std::string::npos);
}

TEST(QuadrantStyles, EachQuadrantHasItsOwnConstant) {
    for (Quadrant q : members<Quadrant>()) {
        EXPECT_EQ(QuadrantStyle::of(q).quadrant, q);
        EXPECT_EQ(&QuadrantStyle::of(q), &QuadrantStyle::of(q));
    }
    EXPECT_EQ(QuadrantStyle::of(Quadrant::q1).title, "重要且紧急");
    EXPECT_EQ(QuadrantStyle::of(Quadrant::q4).colorHex, "#7A7A7A");
}
