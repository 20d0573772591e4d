#include "platform/render/still_items.h"

#include <atomic>

namespace binrun {
namespace {

// Ids are never reused, so a reader cannot take a new list at a freed one's address for the old one.
std::uint64_t nextId() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

}  // namespace

StillItems::StillItems() : id_(nextId()) {}

StillItems::Slot StillItems::add(const DrawItem& item) {
    Slot slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<Slot>(items_.size());
        items_.emplace_back();
        materials_.emplace_back();
    }
    materials_[slot].assign(item.materials.begin(), item.materials.end());
    items_[slot] = item;
    items_[slot].materials = materials_[slot];
    logged(slot);
    return slot;
}

void StillItems::remove(Slot slot) {
    if (slot >= items_.size() || !items_[slot].mesh) return;
    items_[slot] = DrawItem{};
    materials_[slot].clear();
    free_.push_back(slot);
    logged(slot);
}

void StillItems::logged(Slot slot) {
    // A log longer than the list is worth no more than reading the list again.
    if (log_.size() > 2 * items_.size() + 256) {
        logStart_ += log_.size();
        log_.clear();
    }
    log_.push_back(slot);
}

void StillItems::reserve(std::size_t count) {
    if (items_.capacity() >= count) return;
    // A little over, so a scene gaining a few things does not move the whole list each time.
    items_.reserve(count + count / 8);
    materials_.reserve(count + count / 8);
}

void StillItems::clear() {
    items_.clear();
    materials_.clear();
    free_.clear();
    log_.clear();
    logStart_ = 0;
    id_ = nextId();
}

bool StillItems::changedSince(std::uint64_t seen, std::vector<Slot>& out) const {
    if (seen < logStart_ || seen > changes()) return false;
    out.insert(out.end(), log_.begin() + static_cast<std::ptrdiff_t>(seen - logStart_), log_.end());
    return true;
}

}  // namespace binrun
