/*
 * Checks how ProviderContainer builds, caches and refreshes values that depend on each other. The
 * synchronous tests use a chain in which a number feeds its parity and the parity feeds a label,
 * with counters showing which links were rebuilt. The asynchronous ones hold a QPromise and decide
 * when an answer arrives; the container takes it in only when the event loop runs.
 */
#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Shared by all tests because the providers are namespace constants. SetUp resets these three but
// not stamp, so tests using stamp compare relative values or set it themselves.
int baseBuilds = 0, parityBuilds = 0, labelBuilds = 0;

const StateProvider<int> baseProvider{"baseProvider", [](Ref&) {
    ++baseBuilds;
    return 1;
}};
// Acts as the filter in the chain: going from 1 to 3 runs this again but gives 1 both times, so
// the label has no reason to change.
const Provider<int> parityProvider{"parityProvider", [](Ref& ref) {
    ++parityBuilds;
    return ref.watch(baseProvider) % 2;
}};
const Provider<std::string> labelProvider{"labelProvider", [](Ref& ref) {
    ++labelBuilds;
    return ref.watch(parityProvider) ? std::string("odd") : std::string("even");
}};

extern const Provider<int> selfishProvider;
// Depends on itself, so the build could never finish. Reading it must end in a StateError instead
// of endless recursion.
const Provider<int> selfishProvider{"selfishProvider", [](Ref& ref) { return ref.watch(selfishProvider) + 1; }};

int stamp = 0;
// Each build yields a new number, so the value itself tells whether it came from the cache.
const Provider<int> stampProvider{"stampProvider", [](Ref&) { return ++stamp; }};

const AsyncProvider<int> failingProvider{"failingProvider", AsyncProvider<int>::Create([](Ref&) -> int {
    throw std::runtime_error("disk on fire");
})};

// Takes in stamp at build time without watching it, so a later change of stamp shows only after a
// rebuild.
const ProviderFamily<int, Provider<int>> squareProvider{"squareProvider", [](Ref&, int n) { return n * n + stamp; }};

class StateContainer : public ::testing::Test {
protected:
    void SetUp() override { baseBuilds = parityBuilds = labelBuilds = 0; }
    ProviderContainer c;
};

} // namespace

TEST_F(StateContainer, BuildsLazilyOnceAndFollowsOnlyRealChanges) {
    EXPECT_EQ(baseBuilds, 0);
    int notified = 0;
    c.listen(labelProvider, &c, [&] { ++notified; });
    EXPECT_EQ(c.read(labelProvider), "odd");
    EXPECT_EQ(c.read(labelProvider), "odd");
    EXPECT_EQ(baseBuilds, 1);
    EXPECT_EQ(labelBuilds, 1);

    c.set(baseProvider, 3); // parity unchanged: the label is neither rebuilt nor announced
    // No read happens between the set and this check: because the label is listened to, the chain
    // is brought up to date inside set.
    EXPECT_EQ(parityBuilds, 2);
    EXPECT_EQ(labelBuilds, 1);
    EXPECT_EQ(notified, 0);

    c.set(baseProvider, 4);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(c.read(labelProvider), "even");
    // Still 1 after two sets, since set replaces the value without running the provider's own
    // function.
    EXPECT_EQ(baseBuilds, 1);
}

TEST_F(StateContainer, InvalidateRebuildsAtOnceWhenFollowedElseOnNextRead) {
    const int first = c.read(stampProvider);
    c.invalidate(stampProvider);
    // Nobody listens yet, so invalidating only drops the value. The next read does the rebuild.
    EXPECT_FALSE(c.hasValue(stampProvider));
    const int before = stamp;
    EXPECT_EQ(c.read(stampProvider), first + 1);
    EXPECT_EQ(stamp, before + 1);

    int notified = 0;
    c.listen(stampProvider, &c, [&] { ++notified; });
    c.invalidate(stampProvider);
    // With a listener the rebuild happens within invalidate. The final value of first + 2 shows
    // that neither listen nor the last read caused an extra build.
    EXPECT_TRUE(c.hasValue(stampProvider));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(c.read(stampProvider), first + 2);
}

TEST_F(StateContainer, OverridesReplaceTheComputationAndReachDependents) {
    c.override(baseProvider, 6);
    EXPECT_EQ(c.read(labelProvider), "even");
    EXPECT_EQ(baseBuilds, 0);
    // The label is already cached as "even" from 6, so this second override has to refresh
    // dependents that were built earlier.
    c.override(baseProvider, 7);
    EXPECT_EQ(c.read(labelProvider), "odd");
}

TEST_F(StateContainer, StateGoesBackToItsInitialValueOnlyWhenInvalidated) {
    c.set(baseProvider, 10);
    EXPECT_EQ(c.read(baseProvider), 10);
    c.invalidate(baseProvider);
    EXPECT_EQ(c.read(baseProvider), 1);
}

TEST_F(StateContainer, Failures) {
    try {
        c.read(databaseProvider);
        // Reached only if the read returns without throwing, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "databaseProvider 必须在 main() 中被覆盖");
    }
    EXPECT_THROW(c.read(selfishProvider), StateError);

    // An asynchronous provider does not throw out of read: the exception is stored in the result
    // and thrown again only when value is asked for.
    auto failed = c.read(failingProvider);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.errorText(), "disk on fire");
    EXPECT_THROW(failed.value(), std::runtime_error);
}

TEST_F(StateContainer, FutureProvidersLoadAndKeepTheirLastDataWhileReloading) {
    auto promise = std::make_shared<QPromise<int>>();
    const AsyncProvider<int> slow{"slow", AsyncProvider<int>::CreateFuture([&promise](Ref&) {
        // Every build replaces the promise, so the outer variable refers to the most recent load.
        promise = std::make_shared<QPromise<int>>();
        promise->start();
        return promise->future();
    })};
    int notified = 0;
    c.listen(slow, &c, [&] { ++notified; });
    EXPECT_TRUE(c.read(slow).isLoading());

    promise->addResult(41);
    promise->finish();
    // The answer is delivered through the event loop; without this call the provider would still
    // be loading.
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(c.read(slow).value(), 41);

    c.invalidate(slow);
    // The listener made invalidate rebuild at once, so this is the promise of the first reload,
    // not the finished one that gave 41. The shared pointer keeps it alive when the next reload
    // replaces it.
    auto superseded = promise;
    auto reloading = c.read(slow);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.valueOrPrevious(), 41);

    // A reload asked for while another runs wins; the earlier one's late answer is ignored.
    c.invalidate(slow);
    // Answers the old reload while the new one is open. If the 0 were accepted, the state would
    // stop loading and 41 would be lost.
    superseded->addResult(0);
    superseded->finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.read(slow).isLoading());
    EXPECT_EQ(c.read(slow).valueOrPrevious(), 41);
    promise->addResult(42);
    promise->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.read(slow).value(), 42);
}

TEST_F(StateContainer, FamiliesCacheEachKeyAndInvalidateTogether) {
    stamp = 0;
    EXPECT_EQ(c.read(squareProvider(3)), 9);
    EXPECT_EQ(c.read(squareProvider(4)), 16);
    // Compares addresses: the same key has to give the same provider object, not an equal copy.
    EXPECT_EQ(&squareProvider(3), &squareProvider(3));
    EXPECT_EQ(squareProvider(3).name(), "squareProvider(3)");
    stamp = 100;
    // Still 9 with stamp at 100, so it came from the cache. After the whole family is invalidated,
    // both keys pick up the stamp: 9 + 100 and 16 + 100.
    EXPECT_EQ(c.read(squareProvider(3)), 9);
    c.invalidate(squareProvider);
    EXPECT_EQ(c.read(squareProvider(3)), 109);
    EXPECT_EQ(c.read(squareProvider(4)), 116);
}

// The answer of a future provider may come after its container is gone (a page closed while
// loading): it is dropped. A context that died first used to trip Qt's assertion here.
TEST(StateContainerLifetime, AnAnswerArrivingAfterTheContainerIsGoneIsDropped) {
    // Declared outside the inner block so that it outlives the container and can still answer
    // afterwards.
    QPromise<int> promise;
    int built = 0;
    const AsyncProvider<int> slow{"slow", AsyncProvider<int>::CreateFuture([&](Ref&) {
        ++built;
        promise.start();
        return promise.future();
    })};
    {
        ProviderContainer c;
        ASSERT_TRUE(c.read(slow).isLoading());
    }
    promise.addResult(7);
    promise.finish();
    // Gives a delivery that is still queued the chance to run; without it the late answer would
    // not be put to the test.
    QCoreApplication::processEvents();
    EXPECT_EQ(built, 1);
}
