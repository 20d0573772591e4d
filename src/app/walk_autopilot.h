#pragma once
// WalkAutopilot: walks the on-foot player to the vacuum cleaner by itself, holding the same stick a
// player holds (CharacterWalker::setAutopilotStick). It plans on the level's WalkGraph from the node
// nearest the player to the node nearest the tool (the active object tagged "Weapon"), walks node to
// node (through the doors, which open as it comes up to them, and through a portal: it steps on the
// pad and carries on from where it lands), then onto the tool. With no progress for 3 s of game
// time it plans again from where it stands (counted in stuckCount()). Once the tool is taken it
// stands still.
//
// Used by `--autopilot --level 7|8`, the attract mode and the console's `autopilot` command.

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/path/walk_graph.h"

namespace binrun {

class WalkAutopilot : public Component {
  public:
    void onStart() override;
    void onFixedUpdate() override;
    void onDisable() override;

    int stuckCount() const { return stuck_; }
    int plans() const { return plans_; }
    const std::vector<int>& path() const { return path_; }

    static void reflect(Reflect<WalkAutopilot>&) {}

  private:
    void plan();
    void hold(glm::vec3 towards);

    Ref<WalkGraph> graph_;
    std::vector<int> path_;
    size_t next_ = 0;
    int stuck_ = 0, plans_ = 0;
    glm::vec3 lastProgressAt_{0.0f};
    double lastProgressTime_ = 0.0;
};

// The on-foot player of the loaded level (the active "Player" with a CharacterWalker) with a
// WalkAutopilot on it, or null when the level is not played on foot.
WalkAutopilot* attachWalkAutopilot(Engine& engine);

}  // namespace binrun
