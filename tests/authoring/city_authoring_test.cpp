// The authoring tools at work in the committed gameplay city.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/game_app.h"
#include "authoring/gizmoZ.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "progress/playerPrefz.h"
#include "support/game_console.h"

using namespace binrun;

namespace {

TEST(CityAuthoring, FurnitureGetsMeshCollidersAndTheCanopyBecomesTriggers) {
    AppOptions o = binrun::test::repositorySceneOptions();
    GameApp app(o);
    Engine& e = app.engine();
    playerPrefz::setCurrentLevel(1, 1);
    ASSERT_EQ(app.loadScene(3), "");
    app.frame();

    // Every part of every lamp and bench has a mesh collider, and no box was placed by hand.
    GameObject* furniture = e.findByPath("/City/StreetFurniture");
    ASSERT_NE(furniture, nullptr);
    std::vector<GameObject*> parts;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (g.getComponent<MeshRenderer>()) parts.push_back(&g);
        EXPECT_EQ(g.getComponent<BoxCollider>(), nullptr) << g.path();
        for (GameObject* c : g.children()) walk(*c);
    };
    walk(*furniture);
    ASSERT_GT(parts.size(), 300u);
    for (GameObject* p : parts) EXPECT_NE(p->getComponent<MeshCollider>(), nullptr) << p->path();

    // Tree crowns are triggers: a ray straight down through a crown hits its trunk, not the crown.
    GameObject* canopy = e.findByPath("/City/Canopy");
    ASSERT_NE(canopy, nullptr);
    ASSERT_EQ(canopy->childCount(), 16u);
    for (GameObject* crown : canopy->children())
        EXPECT_TRUE(crown->getComponent<SphereCollider>()->isTrigger);
    const glm::vec3 top = canopy->child(0)->position();
    auto hit =
        e.system<PhysicsSystem>()->raycast(top + glm::vec3(0, 10, 0), {0, -1, 0}, 30, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_NE(hit->object.get(), canopy->child(0));

    // The log: the furniture's count of renderers given colliders, then the canopy's counts.
    const auto& lines = e.log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(parts.size())), lines.end());
    const std::vector<std::string> counts = {"16", "16", "17"};
    auto at = std::search(lines.begin(), lines.end(), counts.begin(), counts.end());
    EXPECT_NE(at, lines.end()) << "children, renderers and nodes of the canopy";
}

// The debug view marks the bikes' eight paths: a cube on every waypoint, and a post on each path's
// first waypoint, where its bike starts.
TEST(CityAuthoring, BikePathWaypointsCarryDebugMarkers) {
    AppOptions o = binrun::test::repositorySceneOptions();
    GameApp app(o);
    playerPrefz::setCurrentLevel(1, 3);
    ASSERT_EQ(app.loadScene(3), "");
    GameObject* paths = app.engine().findByPath("/BikePaths");
    ASSERT_NE(paths, nullptr);
    ASSERT_EQ(paths->childCount(), 8u);
    for (GameObject* path : paths->children()) {
        ASSERT_GE(path->childCount(), 2u) << path->path();
        for (size_t w = 0; w < path->childCount(); ++w) {
            const gizmoZ* marker = path->child(w)->getComponent<gizmoZ>();
            ASSERT_NE(marker, nullptr) << path->child(w)->path();
            EXPECT_EQ(marker->type_, w == 0 ? gizmoZ::type::line : gizmoZ::type::cube)
                << path->child(w)->path();
        }
    }
}

}  // namespace
