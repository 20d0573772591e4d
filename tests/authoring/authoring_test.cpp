/*
 * Runs three authoring components, traverseALL, gizmoZ and GUI_EXAMPLE, on small scenes written as
 * inline JSON. A test builds its own world, loads the objects, usually steps a frame or more, then
 * looks at what is left: components present or gone, parents changed, active flags, log lines or
 * the renderer's gizmo lists. The log matters as much as the objects for traverseALL, because its
 * jobs report their counts there and the tests compare the complete list of lines, in order. A job
 * that logs one line more or less therefore fails its test even when the objects are right.
 */
#include <gtest/gtest.h>

#include "app/component_registry.h"
#include "authoring/GUI_EXAMPLE.h"
#include "authoring/gizmoZ.h"
#include "authoring/traverseALL.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/render_system.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

// A world with all the program's types registered and physics added before a scene is loaded. The
// renderer is left out; the gizmo test adds its own.
struct AuthoringWorld : test::TestWorld {
    AuthoringWorld() : TestWorld([](Registry& r) { registerAllTypes(r); }) {
        engine->addSystem(std::make_unique<PhysicsSystem>());
    }
    // Takes the scene's root objects as comma-separated JSON without the enclosing brackets, so
    // one call can load several roots. A failed assertion here returns from this helper only, and
    // the test body goes on.
    void load(const std::string& objects) { ASSERT_EQ(loadScene(R"({"objects": [)" + objects + "]}"), ""); }
    // The path must exist, since the result is dereferenced unchecked. Tests that ask whether an
    // object is there call findByPath themselves. Inactive objects are found too, as /Decor/Stored
    // shows.
    GameObject& object(const std::string& path) { return *engine->findByPath(path); }
    template <class T>
    T* get(const std::string& path) {
        return object(path).getComponent<T>();
    }
    std::vector<std::string> lines() const { return log.lines(); }
};

TEST(TraverseALL, DefTurnsTheBranchIntoTriggersAndStripsBodiesButNotInactiveOnes) {
    AuthoringWorld w;
    w.load(
        R"({"name": "Decor", "components": [{"type": "traverseALL", "whatDoYouWantToDo": "def"}], "children": [
        {"name": "Awning", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true},
                                          {"type": "FixedJoint"}]},
        {"name": "Crown", "components": [{"type": "SphereCollider"}]},
        {"name": "Stored", "active": false, "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
    // No frame has been stepped yet: the def job must have done its work by the time the load
    // returns.
    EXPECT_TRUE(w.get<BoxCollider>("/Decor/Awning")->isTrigger);
    EXPECT_EQ(w.get<Rigidbody>("/Decor/Awning"), nullptr);
    // The scene gives Awning a FixedJoint; the lookup goes through the Joint type.
    EXPECT_EQ(w.get<Joint>("/Decor/Awning"), nullptr);
    EXPECT_TRUE(w.get<SphereCollider>("/Decor/Crown")->isTrigger);
    EXPECT_FALSE(w.get<BoxCollider>("/Decor/Stored")->isTrigger);
    EXPECT_NE(w.get<Rigidbody>("/Decor/Stored"), nullptr);
    // Frames are stepped only now, so that a count logged late would show up as well.
    w.frames(2);
    EXPECT_TRUE(w.lines().empty()) << "def counts nothing";
}

TEST(TraverseALL, SetCollidersGivesMeshCollidersToRenderersWithoutOne) {
    AuthoringWorld w;
    w.load(
        R"({"name": "Furniture", "components": [{"type": "traverseALL", "whatDoYouWantToDo": "setColliders"}],
      "children": [
        {"name": "Pole", "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
        {"name": "Seat", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
        {"name": "Head", "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
        {"name": "Bin", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "BoxCollider"}]},
        {"name": "Post", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "SphereCollider"}]},
        {"name": "Ghost", "components": [{"type": "MeshRenderer", "mesh": "no_such_mesh"}]},
        {"name": "Blank", "components": [{"type": "MeshRenderer"}]},
        {"name": "ziddi"}]})");
    w.frames(1);
    // Seven children have a renderer; Bin and Post already have a collider, which leaves five.
    // Ghost and Blank are in that count although Ghost's unknown mesh yields no collider, and
    // Ghost's failure is logged before the total.
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"Ghost (MeshRenderer)", "5"}));
    for (const char* p : {"/Furniture/Pole", "/Furniture/Seat", "/Furniture/Head"})
        EXPECT_NE(w.get<MeshCollider>(p), nullptr) << p;
    EXPECT_EQ(w.get<MeshCollider>("/Furniture/Bin"), nullptr);
    EXPECT_EQ(w.get<MeshCollider>("/Furniture/Ghost"), nullptr);
    EXPECT_NE(w.engine->findByPath("/Furniture/ziddi/Blank"), nullptr)
        << "a renderer without a mesh is set aside";
    // The mesh colliders are real: a ray down onto the seat hits it.
    w.object("/Furniture/Seat").setPosition({0, 0, 30});
    // The seat now stands at z = 30, away from its siblings at the origin, so the ray cannot hit
    // one of them instead. It starts at y = 5 and runs 10 down, to y = -5.
    w.frames(2);
    w.engine->system<PhysicsSystem>()->syncTransforms();
    EXPECT_TRUE(w.engine->system<PhysicsSystem>()->raycast({0, 5, 30}, {0, -1, 0}, 10, LayerMask::all()));
}

TEST(TraverseALL, WithoutZiddiTheObjectGoesToTheTop) {
    AuthoringWorld w;
    // The job is given by number here instead of by name; 1 sets a mesh-less renderer aside just
    // as setColliders does above.
    w.load(R"({"name": "Furniture", "components": [{"type": "traverseALL", "whatDoYouWantToDo": 1}],
               "children": [{"name": "Blank", "components": [{"type": "MeshRenderer"}]}]})");
    w.frames(1);
    EXPECT_NE(w.engine->findByPath("/Blank"), nullptr);
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"1"}));
}

TEST(TraverseALL, DeleteJobsCountAndRemoveWhatTheySay) {
    AuthoringWorld w;
    // Both roots get the same four children, so the results differ only by the job. D has no
    // collider and must not be counted.
    const std::string children = R"([
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "MeshCollider"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "BoxCollider"}]},
        {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "SphereCollider"}]},
        {"name": "D", "components": [{"type": "MeshRenderer", "mesh": "box"}]}])";
    w.load(
        R"({"name": "Meshes", "components": [{"type": "traverseALL", "whatDoYouWantToDo": "deleteColliders_meshCols"}],
               "children": )" +
        children + R"(},
              {"name": "All", "components": [{"type": "traverseALL", "whatDoYouWantToDo": "deleteColliders"}],
               "children": )" +
        children + "}");
    w.frames(1);
    // Meshes comes first in the scene and counts only A's mesh collider; All counts those of A, B
    // and C.
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(w.get<MeshCollider>("/Meshes/A"), nullptr);
    EXPECT_NE(w.get<BoxCollider>("/Meshes/B"), nullptr) << "box and sphere colliders stay";
    EXPECT_NE(w.get<SphereCollider>("/Meshes/C"), nullptr);
    // Asking for Collider covers the mesh, box and sphere kinds with one check.
    for (const char* p : {"/All/A", "/All/B", "/All/C"}) EXPECT_EQ(w.get<Collider>(p), nullptr) << p;
}

TEST(TraverseALL, TestTraverserLogsChildrenRenderersAndNodes) {
    AuthoringWorld w;
    w.load(R"({"name": "Root", "components": [{"type": "MeshRenderer", "mesh": "box"},
                                              {"type": "traverseALL", "whatDoYouWantToDo": "testTraverser"}],
      "children": [
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box"}],
         "children": [{"name": "A1", "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
        {"name": "Off", "active": false, "components": [{"type": "MeshRenderer", "mesh": "box"}]}]})");
    w.frames(1);
    // Three direct children (the inactive one counts there), four renderers and four nodes that are active.
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"3", "4", "4"}));
}

TEST(TraverseALL, ABadJobNamesTheField) {
    AuthoringWorld w;
    // Calls loadScene directly, because load() would assert that there is no error.
    const std::string error = w.loadScene(
        R"({"objects": [{"name": "R", "components": [{"type": "traverseALL", "whatDoYouWantToDo": "tidy"}]}]})");
    EXPECT_NE(error.find("whatDoYouWantToDo"), std::string::npos) << error;
}

TEST(GizmoZ, DrawsItsCubeOrLineOnlyInTheDebugView) {
    AuthoringWorld w;
    RenderSystem& render =
        w.engine->addSystem(std::make_unique<RenderSystem>(RenderSystem::defaultAssetsDir()));
    w.load(R"({"name": "Spawn", "position": [1, 2, 3], "components": [{"type": "gizmoZ"}]},
              {"name": "Waypoint", "position": [5, 0, 0], "rotation": [0, 0, 90],
               "components": [{"type": "gizmoZ", "type_": "line", "size_y": 2, "color": [1, 0, 0, 1]}]})");
    w.frames(1);
    // The debug view starts switched off, and the frame just stepped must leave no gizmos behind.
    EXPECT_TRUE(render.scene().gizmoCubes.empty());
    render.setDebugView(true);
    w.frames(1);
    ASSERT_EQ(render.scene().gizmoCubes.size(), 1u);
    EXPECT_EQ(render.scene().gizmoCubes[0].center, glm::vec3(1, 2, 3));
    // Spawn sets neither size nor colour, so this and the next check pin the defaults: a unit cube
    // in opaque white.
    EXPECT_EQ(render.scene().gizmoCubes[0].size, glm::vec3(1));
    EXPECT_EQ(render.scene().gizmoCubes[0].color, glm::vec4(1));
    ASSERT_EQ(render.scene().gizmoLines.size(), 1u);
    const LineSegment& line = render.scene().gizmoLines[0];
    EXPECT_EQ(line.from, glm::vec3(5, 0, 0));
    // Turning up, (0, 1, 0), by 90 degrees about z gives (-1, 0, 0); with size_y 2 the line runs
    // from x = 5 to x = 3. The rotation is in floats, hence the tolerance.
    EXPECT_NEAR(line.to.x, 3.0f, 1e-5f) << "along the object's up, turned 90 degrees about z";
    EXPECT_EQ(line.color, glm::vec4(1, 0, 0, 1));
}

TEST(GuiExample, SwitchesBetweenItsTwoObjects) {
    AuthoringWorld w;
    w.load(R"({"name": "A"}, {"name": "B", "active": false},
              {"name": "Switch", "components": [{"type": "GUI_EXAMPLE", "DRAG_O": "/A", "DRAG_O2": "/B"}]})");
    GUI_EXAMPLE& g = *w.get<GUI_EXAMPLE>("/Switch");
    GameObject &a = w.object("/A"), &b = w.object("/B");
    g.OnGui1(2);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    // A number other than 0, 1 or 2 leaves both objects as the last call set them.
    g.OnGui1(5);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    g.OnGui1(1);
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    // Zero is not ignored as 5 is: it hides both.
    g.OnGui1(0);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
}

}  // namespace
