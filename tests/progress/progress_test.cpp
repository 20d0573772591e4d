/*
 * Checks the saved progress values and a few static helpers on a headless engine. The playerPrefz
 * calls take no engine, yet what they write is read back through the engine's store, so that store
 * is the state the progress tests share with the code under test. The other tests build small
 * object trees or set device fields, then look at the result.
 */
#include <gtest/gtest.h>

#include <limits>

#include "progress/check1.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

void registerTypes(Registry& r) {
    r.add<playerPrefz>("playerPrefz");
    r.add<statics_>("statics_");
    r.add<check1>("check1");
}

// GoogleTest builds a new fixture for each test, so no test sees another's engine. The types go in
// through TestWorld's constructor because it resets the class statics right after registering.
struct ProgressTest : ::testing::Test {
    TestWorld w{registerTypes};
};

TEST_F(ProgressTest, FreshInstallDiagnosticLogsZerosThenInitialises) {
    w.engine->createObject("Check")->addComponent<check1>();
    w.frames(1);
    // The zeros are read before initialisation writes its values; the store checks below see the
    // state after it.
    EXPECT_EQ(w.log.lines(), (std::vector<std::string>{"0", "0", "0", "0"}));
    KeyValueStore& s = w.engine->store();
    EXPECT_EQ(s.get("initOnce"), 100);
    EXPECT_EQ(s.get("OPENLEVELS"), 1);
    EXPECT_EQ(s.get("CURRENTLEVEL1"), 1);
    EXPECT_EQ(s.get("GUNS0"), 10);
    EXPECT_EQ(s.get("CASH"), 0);
    // A missing key also reads as 0, so only has() shows that CASH was not written.
    EXPECT_FALSE(s.has("CASH"));
}

TEST_F(ProgressTest, FirstRunInitialisationRunsOnce) {
    playerPrefz::onceInADevice();
    // Both changes differ from the first-run values (1 open level, gun 0 unlocked), so a second
    // initialisation would show.
    playerPrefz::setOpenLevels(7);
    playerPrefz::lockThisGun(0);
    playerPrefz::onceInADevice();
    EXPECT_EQ(playerPrefz::getOpenLevels(), 7);
    EXPECT_FALSE(playerPrefz::gunIsUnlocked(0));
}

TEST_F(ProgressTest, DeductCashAtAndBelowThePrice) {
    struct Case {
        int balance, price;
        bool ok;
        int after;
    };
    // An exact balance is enough, one short is refused and left untouched, and a price of -5 gives
    // 10 + 5 = 15.
    for (Case c : {Case{500, 500, true, 0}, Case{499, 500, false, 499}, Case{10, -5, true, 15}}) {
        playerPrefz::setCash(c.balance);
        EXPECT_EQ(playerPrefz::deductCash(c.price), c.ok) << c.balance << " " << c.price;
        EXPECT_EQ(playerPrefz::getCash(), c.after);
    }
}

// Values at an int's limit stop there when the game adds to them, instead of wrapping around.
TEST_F(ProgressTest, SumsOnStoredValuesStopAtTheLimit) {
    constexpr int top = std::numeric_limits<int>::max();
    playerPrefz::setSession(2, top);
    playerPrefz::addSession(2);
    EXPECT_EQ(playerPrefz::getSession(2), top);
    playerPrefz::setCash(top - 1);
    EXPECT_TRUE(playerPrefz::deductCash(-5));  // a negative price raises the balance, up to the limit
    EXPECT_EQ(playerPrefz::getCash(), top);
    // Subtracting 1 here would overflow, so the refusal must leave the balance alone.
    playerPrefz::setCash(std::numeric_limits<int>::min());
    EXPECT_FALSE(playerPrefz::deductCash(1));
    EXPECT_EQ(playerPrefz::getCash(), std::numeric_limits<int>::min());
}

TEST_F(ProgressTest, KeysFollowTheNumberRuleAndNeverCollide) {
    playerPrefz::setCurrentGun(3);
    playerPrefz::unlockThisGun(3);
    playerPrefz::setSession(2, 4);
    playerPrefz::addSession(2);
    playerPrefz::setHIGHSCORE(-1, 8);
    KeyValueStore& s = w.engine->store();
    // The bare key holds the current gun, while a number appended to it marks that gun's
    // unlocking.
    EXPECT_EQ(s.get("GUNS"), 3);
    EXPECT_EQ(s.get("GUNS3"), 10);
    EXPECT_EQ(s.get("sessions2"), 5);
    EXPECT_EQ(s.get("high_score-1"), 8);
    EXPECT_FALSE(playerPrefz::gunIsUnlocked(7));
    // A negative value counts as unlocked too, not just the 10 that unlocking writes.
    s.set("GUNS7", -2);
    EXPECT_TRUE(playerPrefz::gunIsUnlocked(7));
}

TEST_F(ProgressTest, OneTrueAmongAll) {
    GameObject* p = w.engine->createObject("P");
    for (int i = 0; i < 3; ++i) w.engine->createObject(std::string("c").append(std::to_string(i)), p);
    statics_::oneTrueAmongAll(*p, 1);
    EXPECT_FALSE(p->child(0)->activeSelf());
    EXPECT_TRUE(p->child(1)->activeSelf());
    statics_::oneTrueAmongAll(*p, 3);  // one past the end: all off
    for (GameObject* c : p->children()) EXPECT_FALSE(c->activeSelf());
    std::vector<ObjectRef> list{p->child(0), p->child(2)};
    // The index counts within the list: entry 1 is P's child 2.
    statics_::oneTrueAmongAll(list, 1);
    EXPECT_TRUE(p->child(2)->activeSelf());
    EXPECT_FALSE(p->child(0)->activeSelf());
}

TEST_F(ProgressTest, RateUsOpensTheStorePageOnAndroidOnly) {
    statics_::rateUsS();
    EXPECT_TRUE(w.engine->device().openedUrls().empty());
    w.engine->device().platform = RuntimePlatform::Android;
    // The space and the ampersand must be escaped, or the id would break the query string.
    w.engine->device().packageId = "org.bin run&x";
    statics_::rateUsS();
    ASSERT_EQ(w.engine->device().openedUrls().size(), 1u);
    EXPECT_EQ(w.engine->device().openedUrls()[0],
              "https://play.google.com/store/apps/details?id=org.bin%20run%26x");
}

TEST_F(ProgressTest, PosRotSetCopiesWorldPose) {
    GameObject* parent = w.engine->createObject("Parent");
    // The parent's offset and turn expose a copy of local values: a local yaw of 45 would end up
    // as 135 in the world.
    parent->setPosition({10, 0, 0});
    parent->setEulerAngles({0, 90, 0});
    GameObject* s = w.engine->createObject("S", parent);
    GameObject* d = w.engine->createObject("D");
    d->setPosition({1, 2, 3});
    d->setEulerAngles({0, 45, 0});
    statics_::posRotSet(*s, *d);
    EXPECT_NEAR(glm::distance(s->position(), d->position()), 0, 1e-4);
    EXPECT_NEAR(s->eulerAngles().y, 45, 1e-3);
}

}  // namespace
