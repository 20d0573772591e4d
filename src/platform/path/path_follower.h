#pragma once
// PathFollower: moves its object along a waypoint path at a steady speed (the enemy bikes).
//
//   {"type": "PathFollower", "path": "/City/BikePaths/Path3", "speed": 8.0}
//
// The path is a transform whose children, in order, are the waypoints. The object rides a smooth
// curve through them (centripetal Catmull-Rom, which never loops or overshoots at a sharp corner),
// its forward axis along the curve and its up axis the world's, its origin on the curve: waypoints
// laid on the road keep the wheels on the road. With `loop` the curve closes from the last waypoint
// back to the first and the ride goes round for ever; without it the object stops at the end.
//
// It moves in the physics steps, so a kinematic Rigidbody on the same object is carried along and
// whatever it meets gets real collision reports. It starts at the first waypoint (or `startAt`
// metres along) once the object is active and stops for good on `stop()`. A path with fewer than
// two waypoints is logged once, naming the object and the field, and nothing moves.

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class PathFollower : public Component {
  public:
    ObjectRef path;      // its children are the waypoints
    float speed = 5.0f;  // metres per second along the curve
    bool loop = true;
    float startAt = 0;  // metres along the curve where the ride begins

    void setPath(ObjectRef newPath);
    void setSpeed(float metresPerSecond) { speed = metresPerSecond; }
    // Stops where the object stands; the ride does not resume.
    void stop();
    bool stopped() const { return stopped_; }

    // The curve as it stands (built from the waypoints on first use).
    float length() const;
    float travelled() const { return travelled_; }  // metres along the curve, 0..length()
    glm::vec3 pointAt(float metres) const;          // wraps round a loop, clamps an open path
    glm::vec3 directionAt(float metres) const;      // unit, on the ground plane
    // Metres along the curve of the point of the curve nearest to `p` (ground plane).
    float nearestAlong(const glm::vec3& p) const;
    // The same, looking only within `window` metres of `near` along the curve (a follower keeping
    // track of where it is cannot jump to the far side of a loop).
    float nearestAlong(const glm::vec3& p, float near, float window) const;
    bool valid() const;
    // The curve sampled every few metres, for drawing and for whoever follows it.
    const std::vector<glm::vec3>& samples() const;

    void onStart() override;
    void onFixedUpdate() override;

    static void reflect(Reflect<PathFollower>& r);

  private:
    // The nearest point to `q` (flattened) on the curve's segments from `from` to `to` metres along,
    // if nearer than `best`: `best` and `along` updated.
    void searchNearest(const glm::vec3& q, float from, float to, float& best, float& along) const;
    void build() const;
    void place();

    float travelled_ = 0;
    bool stopped_ = false;
    mutable bool built_ = false;
    mutable bool reported_ = false;
    mutable std::vector<glm::vec3> points_;  // the curve, sampled
    mutable std::vector<float> at_;          // metres along the curve to each sample
};

// The waypoints of `path` in order (its children's world positions).
std::vector<glm::vec3> waypointsOf(const GameObject& path);
// A centripetal Catmull-Rom curve through `waypoints`, `perSegment` samples between two of them,
// closed back to the first one when `closed`. The samples include both ends.
std::vector<glm::vec3> catmullRomCurve(const std::vector<glm::vec3>& waypoints, bool closed, int perSegment);

}  // namespace binrun
