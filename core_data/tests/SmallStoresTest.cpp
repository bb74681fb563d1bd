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
    const std::pair<const char*, const char*> cases[] = {
        {"https://alice:s3cret@dav.example.com/zp", "https://alice@dav.example.com/zp"},
        {"https://alice:s3cret@dav.example.com/my files/zp", "https://alice@dav.example.com/my files/zp"},
        {"  https://alice:s3cret@dav.example.com/zp\t", "https://alice@dav.example.com/zp"},
        {"\u3000https://alice:s3cret@dav.example.com/zp", "https://alice@dav.example.com/zp"},
        {"https://alice:s3cret%@dav.example.com/100%/zp", "https://alice@dav.example.com/100%/zp"},
        {"https://alice:s3cret@dav.example.com/日历/禅", "https://alice@dav.example.com/日历/禅"},
        {"https://alice:s3cret@[::1]:8443/zp", "https://alice@[::1]:8443/zp"},
        {"alice:s3cret@dav.example.com/zp", "alice@dav.example.com/zp"},
        {"https://alice:s3cret@x@dav.example.com/zp", "https://alice@dav.example.com/zp"},
        {"https://alice:s3cret/x?y#z@dav.example.com/zp", "https://alice@dav.example.com/zp"},
        {"https://alice@example.com:s3cret@dav.example.com/dav/", "https://alice@example.com@dav.example.com/dav/"},
        {"https://:s3cret@dav.example.com/zp", "https://dav.example.com/zp"},
        // Nothing to strip: kept as given.
        {"https://dav.example.com/users/a@b.cn/zp", "https://dav.example.com/users/a@b.cn/zp"},
        {"https://alice@dav.example.com/zp", "https://alice@dav.example.com/zp"},
        {"https://dav.example.com:8443/zp", "https://dav.example.com:8443/zp"},
        {"http://[::1]:8080/a@b", "http://[::1]:8080/a@b"},
        {"https://dav.example.com/a:b@c", "https://dav.example.com/a:b@c"},
    };
    for (const auto& [given, stored] : cases) {
        store.save({.deviceId = "dev-a", .endpoint = given, .remoteUser = "alice"});
        EXPECT_EQ(store.read().endpoint, stored) << given;
        EXPECT_EQ(dump().find("s3cret"), std::string::npos) << given;
    }
}

TEST_F(WebDav, RefusesAnAddressWhosePasswordCannotBeToldApart) {
    store.save({.deviceId = "dev-a", .endpoint = "https://dav.example.com/zp", .remoteUser = "alice"});
    const std::string message =
        "Invalid argument(s) (endpoint): WebDAV 地址里的密码无法安全去除，请填写不含用户名和密码的地址";
    auto saving = [this](const char* endpoint) {
        return [this, endpoint] { store.save({.deviceId = "dev-b", .endpoint = endpoint, .remoteUser = "bob"}); };
    };
    expectRefusals({
        // The password ends at the first '@' or at the one in the path.
        {"'@' in the path", saving("https://alice:s3cret@dav.example.com/u@x/zp"), message},
        {"'/' and '@' in the password", saving("https://alice:s3cret/x@y@dav.example.com/zp"), message},
        // Host and port, or a user "alice" with the password "12/s3cret".
        {"digits before '/'", saving("https://alice:12/s3cret@dav.example.com/"), message},
        {"port and '@' in the path", saving("https://dav.example.com:8443/u@x"), message},
    });
}

TEST(QuadrantStyles, EachQuadrantHasItsOwnConstant) {
    for (Quadrant q : members<Quadrant>()) {
        EXPECT_EQ(QuadrantStyle::of(q).quadrant, q);
        EXPECT_EQ(&QuadrantStyle::of(q), &QuadrantStyle::of(q));
    }
    EXPECT_EQ(QuadrantStyle::of(Quadrant::q1).title, "重要且紧急");
    EXPECT_EQ(QuadrantStyle::of(Quadrant::q4).colorHex, "#7A7A7A");
}
