#pragma once
// Things standing still, kept from frame to frame. The owner (the render system) adds a thing once it
// has stood still a while and takes it out when it moves or changes; every add and removal is logged,
// so the batcher regroups only the parts of the city a change touched instead of every thing every
// frame. Each item's materials are copied in, so a renderer given new materials leaves no dangling
// view here.

#include <cstdint>
#include <vector>

#include "platform/render/draw_item.h"
#include "platform/render/material.h"

namespace binrun {

class StillItems {
  public:
    using Slot = std::uint32_t;

    StillItems();

    Slot add(const DrawItem& item);
    void remove(Slot slot);
    // Room for at least `count` things in all, taken at once: a scene's still things then take little
    // more than they need (growing one by one, the list would double past them).
    void reserve(std::size_t count);
    // Empties the list; readers read it afresh (it counts as another list).
    void clear();

    // Slots by number; a free slot has no mesh.
    const std::vector<DrawItem>& slots() const { return items_; }
    std::size_t size() const { return items_.size() - free_.size(); }

    // Tells one list from another (and a cleared one from what it held), for readers that keep what
    // they made of it.
    std::uint64_t id() const { return id_; }
    // The number of changes so far. A reader keeps it after reading and later asks what changed since:
    // false when the log no longer reaches back that far (then it reads every slot again).
    std::uint64_t changes() const { return logStart_ + log_.size(); }
    bool changedSince(std::uint64_t seen, std::vector<Slot>& out) const;

  private:
    void logged(Slot slot);

    std::vector<DrawItem> items_;
    std::vector<std::vector<MaterialHandle>> materials_;  // what each slot's item views
    std::vector<Slot> free_;
    std::vector<Slot> log_;  // the slot of change logStart_ + i + 1
    std::uint64_t logStart_ = 0;
    std::uint64_t id_;
};

}  // namespace binrun
