/*
 * Sweeps an upright capsule through the physics world and writes the outcome back as the object's
 * position. move() drives the rest: depenetrate() shifts the object first, slide() turns the
 * displacement into an end point, a second slide() from a raised start tries a step, and
 * groundBelow() settles whether the character stands or falls. The grounded flag, ground normal
 * and fall speed carry over between moves, so each one starts from what the last one found.
 */
#include "platform/character/character_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/layer_mask_codec.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace binrun {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr int kSlideSurfaces = 4;

float horizontalLength(glm::vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

// Null without a physics system. `self` is filled in only when the object has a Rigidbody, whose
// id the capsule queries then take.
PhysicsWorld* CharacterController::world(BodyId& self) const {
    PhysicsSystem* system = Physics::system();
    if (!system) return nullptr;
    if (const Rigidbody* body = getComponent<Rigidbody>()) self = system->bodyOf(*body);
    return &system->world();
}

// Without a collider the capsule is 1.8 tall with its lowest point at `feet`. A collider's height
// is raised to at least twice its radius, so the straight part is never negative.
UprightCapsule CharacterController::capsuleAt(glm::vec3 feet) const {
    const CapsuleCollider* shape = getComponent<CapsuleCollider>();
    if (!shape) return UprightCapsule{feet + glm::vec3(0.0f, 0.9f, 0.0f), 0.3f, 1.8f};
    return UprightCapsule{feet + gameObject().rotation() * shape->center, shape->radius,
                          std::max(shape->height, 2.0f * shape->radius)};
}

UprightCapsule CharacterController::capsule() const {
    return capsuleAt(gameObject().position());
}

bool CharacterController::walkable(glm::vec3 normal) const {
    // The y of a unit normal is the cosine of the slope: at 50 degrees the limit is about 0.643,
    // so 0.70 is walkable and 0.60 is not.
    return normal.y >= std::cos(glm::radians(maxSlopeAngle));
}

std::optional<QueryHit> CharacterController::groundBelow(glm::vec3 feet, float distance) const {
    BodyId self;
    const PhysicsWorld* w = world(self);
    if (!w) return std::nullopt;
    const UprightCapsule c = capsuleAt(feet);
    // Reaches skinWidth further because the capsule hovers by that gap; callers take the gap off
    // the distance again.
    auto hit = w->capsuleCast(c, -kUp, distance + skinWidth, collideWith, self);
    if (!hit) return std::nullopt;
    // Only what the lower hemisphere rests on holds the character up, not a ledge at its side.
    const float lowerCentre = c.center.y - hit->distance - (c.height * 0.5f - c.radius);
    // With the centre at 0.9, height 1.8, radius 0.3 and a hit after 0.02, the lower sphere's
    // centre ends at 0.28: a contact at 0.35 is refused.
    if (hit->point.y > lowerCentre + 1e-3f) return std::nullopt;
    if (!walkable(hit->normal)) {
        // Resting on an edge (a kerb's, a step's) the contact leans; the face beyond the edge, away
        // from the capsule's axis, is what it stands on.
        glm::vec3 away = hit->point - c.center;
        away.y = 0.0f;
        // A contact right under the axis gives no outward direction to probe.
        if (glm::length(away) < 1e-4f) return std::nullopt;
        // Starts 0.02 past the edge and 0.05 above it, so the 0.1 ray ends 0.05 below the contact.
        const glm::vec3 probe = hit->point + glm::normalize(away) * 0.02f + kUp * 0.05f;
        auto face = w->rayCast(probe, -kUp, 0.1f, collideWith);
        if (!face || !walkable(face->normal)) return std::nullopt;
        // Only the normal is replaced; the distance is still the capsule's own.
        hit->normal = face->normal;
    }
    return hit;
}

// Needs a physics world, which move() checks first. Whatever displacement is left after the last
// allowed surface is dropped.
CharacterController::Slide CharacterController::slide(glm::vec3 start, glm::vec3 displacement,
                                                      bool onGround) const {
    BodyId self;
    const PhysicsWorld* w = world(self);
    Slide out{start};
    glm::vec3 remaining = displacement;
    glm::vec3 planes[2];
    int planeCount = 0;
    for (int i = 0; i < kSlideSurfaces; ++i) {
        const float length = glm::length(remaining);
        if (length < 1e-5f) break;
        const glm::vec3 direction = remaining / length;
        auto hit = w->capsuleCast(capsuleAt(out.end), direction, length + skinWidth, collideWith, self);
        if (!hit) {
            out.end += remaining;
            break;
        }
        // A hit at 0.10 with a skin of 0.02 and a length of 0.25 travels 0.08 and leaves 0.17.
        // Closer than the skin it travels 0, never backwards.
        const float travel = std::clamp(hit->distance - skinWidth, 0.0f, length);
        out.end += direction * travel;
        remaining = direction * (length - travel);
        glm::vec3 normal = hit->normal;
        if (onGround && !walkable(normal)) {
            // On foot a steep surface is a wall: it turns the walk aside but never lifts it.
            out.hitWall = true;
            // A normal with no horizontal part becomes the reverse of the motion, which cancels
            // what remains and ends the slide.
            normal.y = 0.0f;
            normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : -direction;
        }
        remaining -= normal * glm::dot(remaining, normal);
        // Negative means that sliding off this surface would lead back into the previous one.
        if (planeCount > 0 && glm::dot(remaining, planes[planeCount - 1]) < 0.0f) {
            // In a corner: along the crease of the two surfaces, or nowhere.
            glm::vec3 crease = glm::cross(planes[planeCount - 1], normal);
            if (glm::length(crease) < 1e-4f) break;
            crease = glm::normalize(crease);
            remaining = crease * glm::dot(remaining, crease);
        }
        // Never back against the wanted way: that is how a capsule hammers in a narrow corner.
        if (glm::dot(remaining, displacement) <= 0.0f) break;
        // Keeps the two latest normals, the newest at planeCount - 1.
        if (planeCount == 2) planes[0] = planes[1];
        planes[std::min(planeCount, 1)] = normal;
        planeCount = std::min(planeCount + 1, 2);
    }
    return out;
}

// Each push can change the other contacts, so they are queried again every round. A negative
// distance is an overlap: 0.05 deep moves the object 0.051 along the normal, and overlaps up to
// 0.001 are left.
void CharacterController::depenetrate() {
    BodyId self;
    const PhysicsWorld* w = world(self);
    GameObject& o = gameObject();
    for (int i = 0; i < 4; ++i) {
        const auto contacts = w->capsuleContacts(capsule(), 0.0f, collideWith, self);
        const QueryHit* deepest = nullptr;
        for (const QueryHit& c : contacts)
            if (!deepest || c.distance < deepest->distance) deepest = &c;
        if (!deepest || deepest->distance > -1e-3f) return;
        o.setPosition(o.position() + deepest->normal * (-deepest->distance + 1e-3f));
    }
}

void CharacterController::move(glm::vec3 velocity, float dt) {
    GameObject& o = gameObject();
    const glm::vec3 before = o.position();
    BodyId self;
    PhysicsWorld* w = world(self);
    // Without physics the object just moves horizontally. Returning here also keeps a zero dt from
    // the division at the end.
    if (!w || !(dt > 0.0f)) {
        o.setPosition(before + glm::vec3(velocity.x, 0.0f, velocity.z) * dt);
        return;
    }
    depenetrate();
    const glm::vec3 start = o.position();
    const bool wasGrounded = grounded_;
    // Gravity builds up only off the ground, capped at 50 m/s.
    fallSpeed_ = wasGrounded ? 0.0f : std::min(fallSpeed_ + gravity * dt, 50.0f);

    const glm::vec3 walk = glm::vec3(velocity.x, 0.0f, velocity.z) * dt;
    glm::vec3 wanted = walk;
    if (wasGrounded && horizontalLength(walk) > 0.0f) {
        // Along the slope it stands on, at the same pace up and down.
        const glm::vec3 along = walk - groundNormal_ * glm::dot(walk, groundNormal_);
        // On a 30 degree rise a walk of 0.10 projects to 0.087 and is scaled back to 0.10.
        if (glm::length(along) > 1e-6f) wanted = glm::normalize(along) * glm::length(walk);
    }
    wanted.y -= fallSpeed_ * dt;
    glm::vec3 end = slide(start, wanted, wasGrounded).end;

    if (wasGrounded && stepHeight > 0.0f && horizontalLength(walk) > 0.0f &&
        horizontalLength(end - start) < horizontalLength(walk) * 0.9f) {
        // Held up by a kerb or a step: lift, walk on, put the foot down where it lands.
        float lift = stepHeight;
        // A low roof shortens the lift, so the raised capsule keeps its gap to it.
        if (auto roof = w->capsuleCast(capsuleAt(start), kUp, stepHeight + skinWidth, collideWith, self))
            lift = std::max(0.0f, roof->distance - skinWidth);
        const glm::vec3 raised = start + kUp * lift;
        const glm::vec3 high = slide(raised, walk, true).end;
        if (auto ground = groundBelow(high, lift + skinWidth)) {
            const glm::vec3 landed = high - kUp * std::max(0.0f, ground->distance - skinWidth);
            // The step counts only if it gets more than 0.001 further than the plain slide.
            if (horizontalLength(landed - start) > horizontalLength(end - start) + 1e-3f) end = landed;
        }
    }

    // In the air the reach is just two skins, so a falling character is not pulled down to a floor
    // still well below it.
    if (auto ground = groundBelow(end, wasGrounded ? stickDistance : 2.0f * skinWidth)) {
        end.y -= std::max(0.0f, ground->distance - skinWidth);
        grounded_ = true;
        groundNormal_ = ground->normal;
        fallSpeed_ = 0.0f;
    } else {
        grounded_ = false;
        groundNormal_ = kUp;
    }
    o.setPosition(end);
    // Measured from before depenetrate(), so being pushed out counts as velocity too.
    velocity_ = (end - before) / dt;
}

void CharacterController::reflect(Reflect<CharacterController>& r) {
    r.field("stepHeight", &CharacterController::stepHeight);
    r.field("maxSlopeAngle", &CharacterController::maxSlopeAngle);
    r.field("stickDistance", &CharacterController::stickDistance);
    r.field("skinWidth", &CharacterController::skinWidth);
    r.field("gravity", &CharacterController::gravity);
    r.field("collideWith", &CharacterController::collideWith);
    r.op("isGrounded", &CharacterController::isGrounded);
}

}  // namespace binrun
