#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, AxesFollowTheEditorConvention) {
    TestWorld w;
    GameObject* o = w.engine->createObject("O");
    expectNear(o->forward(), {0, 0, 1});
    expectNear(o->right(), {1, 0, 0});
    o->setEulerAngles({0, 90, 0});  // a right turn seen from above
    expectNear(o->forward(), {1, 0, 0});
    expectNear(o->right(), {0, 0, -1});
}

TEST(TransformTest, EulerAnglesComeBackInZeroTo360) {
    TestWorld w;
    GameObject* o = w.engine->createObject("O");
    const glm::vec3 cases[][2] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 360, 0}, {0, 0, 0}},   {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 10}, {30, 45, 10}}, {{-10, 0, 0}, {350, 0, 0}}, {{0, 720.5f, 0}, {0, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        o->setEulerAngles(c[0]);
        expectNear(o->eulerAngles(), c[1], 2e-3f);
    }
}

TEST(TransformTest, ChildrenFollowParentAndKeepOrder) {
    TestWorld w;
    GameObject* p = w.engine->createObject("P");
    GameObject* a = w.engine->createObject("A", p);
    GameObject* b = w.engine->createObject("B", p);
    a->setLocalPosition({0, 0, 2});
    p->setPosition({10, 0, 0});
    p->setEulerAngles({0, 90, 0});
    p->setLocalScale({2, 2, 2});
    expectNear(a->position(), {14, 0, 0});
    EXPECT_EQ(p->child(0), a);
    EXPECT_EQ(p->child(1), b);
    EXPECT_EQ(a->path(), "/P/A");
    // Re-parenting keeps the world pose.
    a->setParent(nullptr);
    expectNear(a->position(), {14, 0, 0});
    EXPECT_EQ(p->childCount(), 1u);
    a->setPosition({1, 2, 3});
    expectNear(p->inverseTransformPoint(p->transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    TestWorld w;
    GameObject* o = w.engine->createObject("O");
    o->setPosition({1, 0, 1});
    o->lookAt({1, 0, -5});
    expectNear(o->forward(), {0, 0, -1});
    expectNear(o->up(), {0, 1, 0});
}

TEST(TransformTest, MovesAreListedOnceForEachWatcherWithTheChildrenAndVersionsBumped) {
    TestWorld w;
    const int first = w.engine->addMoveWatcher();
    const int second = w.engine->addMoveWatcher();
    GameObject* p = w.engine->createObject("P");
    GameObject* a = w.engine->createObject("A", p);
    GameObject* still = w.engine->createObject("Still");
    auto take = [&](int watcher) {
        std::vector<GameObject*> out;
        w.engine->takeMoved(watcher, out);
        return out;
    };
    take(first);
    take(second);
    const std::uint64_t before = a->transformVersion(), stillBefore = still->transformVersion();

    p->setPosition({1, 0, 0});
    p->setEulerAngles({0, 90, 0});
    p->setLocalScale({2, 2, 2});
    EXPECT_EQ(take(first), (std::vector<GameObject*>{p, a}));  // three moves, each object once
    EXPECT_NE(a->transformVersion(), before);
    EXPECT_EQ(still->transformVersion(), stillBefore);
    EXPECT_TRUE(take(first).empty());

    // Setting what is already there is no move; the other watcher still has the earlier ones.
    p->setPosition({1, 0, 0});
    a->setLocalRotation(a->localRotation());
    EXPECT_TRUE(take(first).empty());
    EXPECT_EQ(take(second).size(), 2u);

    // A new parent moves the subtree even when the world pose is kept; a freed object drops out.
    a->setParent(still);
    EXPECT_EQ(take(first), (std::vector<GameObject*>{a}));
    a->translate({0, 1, 0});
    w.engine->destroy(a);
    w.engine->frame(1.0 / 60);
    EXPECT_TRUE(take(first).empty());
}

// A watcher of marked objects hears of its marked objects however deep the move came from, wherever
// they are moved to, and of nothing else; every version below a move changes all the same.
TEST(TransformTest, MarkedObjectsAreHeardOfWhereverTheyHangAndTheOthersStillChangeVersion) {
    TestWorld w;
    const int marked = w.engine->addMoveWatcher(Engine::Watch::MarkedObjects);
    GameObject* truck = w.engine->createObject("Truck");
    GameObject* body = w.engine->createObject("Body", truck);
    GameObject* wheel = w.engine->createObject("Wheel", body);
    GameObject* light = w.engine->createObject("Light", body);
    GameObject* other = w.engine->createObject("Other");
    w.engine->watchMoves(marked, *wheel, true);
    w.engine->watchMoves(marked, *truck, true);
    auto take = [&] {
        std::vector<GameObject*> out;
        w.engine->takeMoved(marked, out);
        return out;
    };
    take();

    const std::uint64_t lightBefore = light->transformVersion();
    const glm::mat4 lightWorldBefore = light->localToWorld();
    truck->setPosition({5, 0, 0});
    EXPECT_EQ(take(), (std::vector<GameObject*>{truck, wheel}));
    EXPECT_NE(light->transformVersion(), lightBefore);
    EXPECT_NE(light->localToWorld(), lightWorldBefore);  // its kept world matrix followed
    EXPECT_FLOAT_EQ(light->localToWorld()[3][0], 5.0f);

    wheel->setParent(other);
    EXPECT_EQ(take(), (std::vector<GameObject*>{wheel}));
    other->setPosition({0, 3, 0});
    truck->setPosition({6, 0, 0});
    EXPECT_EQ(take(), (std::vector<GameObject*>{wheel, truck}));

    // Back under the truck, a level deeper than before; then unmarked, it is news to no one.
    wheel->setParent(light);
    take();
    truck->setPosition({7, 0, 0});
    EXPECT_EQ(take(), (std::vector<GameObject*>{truck, wheel}));
    w.engine->watchMoves(marked, *wheel, false);
    w.engine->watchMoves(marked, *truck, false);
    truck->setPosition({8, 0, 0});
    EXPECT_TRUE(take().empty());
    w.engine->watchMoves(marked, *wheel, true);
    truck->setPosition({9, 0, 0});
    EXPECT_EQ(take(), (std::vector<GameObject*>{wheel}));
}

}  // namespace
