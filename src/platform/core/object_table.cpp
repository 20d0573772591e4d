#include "platform/core/object_table.h"

#include <atomic>
#include <cassert>

namespace binrun {

namespace {
// Serials are unique across every engine of the process, so a handle kept in a class static from an
// earlier engine (tests make many) can never match an object of a later one.
std::atomic<uint64_t> nextSerial{1};
}  // namespace

void ObjectTable::add(Object& object) {
    assert(object.id_.none() && "object registered twice");
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    const uint64_t serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
    slots_[index] = {&object, serial};
    object.id_ = {index, serial};
}

void ObjectTable::remove(Object& object) {
    if (object.id_.none()) return;
    Slot& s = slots_[object.id_.index];
    assert(s.object == &object && "object table slot holds another object");
    s = {};
    free_.push_back(object.id_.index);
    object.id_ = {};
}

}  // namespace binrun
