#include "app/walk_autopilot.h"

#include <string>

#include <glm/geometric.hpp>

#include "platform/character/character_walker.h"
#include "platform/core/engine.h"

namespace binrun {

namespace {

constexpr float kReached = 0.3f;       // metres from a node that count as there
constexpr float kLanded = 1.2f;        // from where a portal puts one down
constexpr double kStuckSeconds = 3.0;  // without 0.3 m of progress
constexpr float kProgress = 0.3f;

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

void WalkAutopilot::onStart() {
    lastProgressAt_ = gameObject().position();
    lastProgressTime_ = engine().time().time;
    plan();
}

void WalkAutopilot::plan() {
    ++plans_;
    path_.clear();
    next_ = 0;
    if (!graph_) graph_ = Ref<WalkGraph>(engine().findObjectOfType<WalkGraph>());
    GameObject* tool = engine().findWithTag("Weapon");
    if (!graph_ || !tool) return;
    path_ =
        graph_->findPath(graph_->nearestNode(gameObject().position()), graph_->nearestNode(tool->position()));
}

void WalkAutopilot::hold(glm::vec3 towards) {
    CharacterWalker* walker = getComponent<CharacterWalker>();
    if (!walker) return;
    const glm::vec3 way = flat(towards - gameObject().position());
    if (glm::length(way) < 1e-3f) return walker->setAutopilotStick({0.0f, 0.0f});
    // The stick is read against the camera, as the player's is.
    glm::vec3 ahead = flat(walker->view ? walker->view->forward() : gameObject().forward());
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), ahead);
    const glm::vec3 w = glm::normalize(way);
    walker->setAutopilotStick({glm::dot(w, right), glm::dot(w, ahead)});
}

void WalkAutopilot::onFixedUpdate() {
    GameObject* tool = engine().findWithTag("Weapon");
    if (!tool) return hold(gameObject().position());  // taken: wait for the pass
    const glm::vec3 here = gameObject().position();
    const double now = engine().time().time;
    if (glm::length(flat(here - lastProgressAt_)) > kProgress) {
        lastProgressAt_ = here;
        lastProgressTime_ = now;
    } else if (now - lastProgressTime_ > kStuckSeconds) {
        ++stuck_;
        engine().log().line("autopilot: no progress on foot for 3 s at " + std::to_string(here.x) + " " +
                            std::to_string(here.y) + " " + std::to_string(here.z) + "; planning again");
        lastProgressAt_ = here;
        lastProgressTime_ = now;
        plan();
    }
    while (graph_ && next_ < path_.size()) {
        const int node = path_[next_];
        // Through a portal: on past the landing spot once it has put us down there.
        if (next_ + 1 < path_.size() && graph_->isJump(node, path_[next_ + 1]) &&
            glm::length(flat(here - graph_->worldNode(path_[next_ + 1]))) < kLanded) {
            next_ += 2;
            continue;
        }
        if (glm::length(flat(here - graph_->worldNode(node))) < kReached) {
            ++next_;
            continue;
        }
        break;
    }
    hold(graph_ && next_ < path_.size() ? graph_->worldNode(path_[next_]) : tool->position());
}

void WalkAutopilot::onDisable() {
    if (CharacterWalker* walker = getComponent<CharacterWalker>()) walker->clearAutopilotStick();
}

WalkAutopilot* attachWalkAutopilot(Engine& engine) {
    GameObject* player = engine.findWithTag("Player");
    if (!player || !player->getComponent<CharacterWalker>()) return nullptr;
    // It walks from what the game shows, so a replay needs only the moment it took over.
    const Input::Hearing heard =
        engine.input().hear(InputEvent::named(InputEvent::Kind::Autopilot, "walker"));
    if (auto* pilot = player->getComponent<WalkAutopilot>()) {
        pilot->setEnabled(true);
        return pilot;
    }
    return player->addComponent<WalkAutopilot>();
}

}  // namespace binrun
