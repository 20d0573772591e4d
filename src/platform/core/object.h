#pragma once
// Identity of everything a handle can point at: scene objects and components.
//
// Every Object gets a slot in its engine's object table and a serial that is unique for the whole
// process. A handle stores both; it resolves only while the slot still holds that serial, so a
// handle to a destroyed object (or one from an engine that is gone) reads as none and never dangles.

#include <cstdint>

namespace binrun {

struct ObjectId {
    uint32_t index = 0;
    uint64_t serial = 0;  // 0 means none

    bool none() const { return serial == 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object {
  public:
    Object() = default;
    // Copies get their own identity when they are registered; they never share the original's.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    ObjectId id() const { return id_; }

  private:
    friend class ObjectTable;
    ObjectId id_;
};

// Resolves an id through the current engine's table; nullptr when it is none or gone.
Object* resolveObject(ObjectId id);

}  // namespace binrun
