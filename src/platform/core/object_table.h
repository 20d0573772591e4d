/*
 * Gives each registered object a slot and an id, and turns an id back into a pointer only while
 * its slot holds the same serial.
 */
#pragma once
// The slot table behind handles: index + process-unique serial -> live Object.

#include <cstddef>
#include <vector>

#include "platform/core/object.h"

namespace binrun {

class ObjectTable {
  public:
    void add(Object& object);
    void remove(Object& object);
    Object* find(ObjectId id) const {
        if (id.serial == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.serial == id.serial ? s.object : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        Object* object = nullptr;
        uint64_t serial = 0;
    };
    std::vector<Slot> slots_;
    // Indices of emptied slots, which add() reuses last in, first out.
    std::vector<uint32_t> free_;
};

}  // namespace binrun
