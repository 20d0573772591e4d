#pragma once
// traverseALL: rewrites the physics of a whole branch of the scene as it loads, or counts it. The branch
// is the component's object and its descendants that are active when the job runs.
//
//   def                       at creation: every collider becomes a trigger; joints, then rigid bodies,
//                             on the colliders' objects are removed (decor that must never block)
//   setColliders              at start: every mesh renderer whose object has no collider gets a mesh
//                             collider; a renderer naming a mesh that does not exist is logged instead;
//                             one without a mesh at all is moved under the child "ziddi" (or to the top)
//   testTraverser             at start: logs the direct children, the mesh renderers and the nodes
//   deleteColliders           at start: removes the first collider of every renderer's object
//   deleteColliders_meshCols  at start: removes the mesh collider of every renderer's object
//
// The jobs that count log the count, as bare digits.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class traverseALL : public binrun::Component {
  public:
    enum class types_ {
        def = 0,
        setColliders = 1,
        testTraverser = 2,
        deleteColliders = 3,
        deleteColliders_meshCols = 4
    };

    types_ whatDoYouWantToDo = types_::def;

    void onAwake() override;
    void onStart() override;

    // The component's object and its active descendants, parents before children.
    std::vector<binrun::GameObject*> branch() const;

    static void reflect(binrun::Reflect<traverseALL>& r);

  private:
    void makeTriggers();
    void setColliders();
    void testTraverser();
    void deleteColliders(bool meshCollidersOnly);
    void moveToZiddi(binrun::GameObject& object);
};

namespace binrun {
template <>
struct Codec<traverseALL::types_> {
    static json save(traverseALL::types_ v);
    static std::string load(const json& v, traverseALL::types_& out, LoadContext&);
};
}  // namespace binrun
