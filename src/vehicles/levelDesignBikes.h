#pragma once
// levelDesignBikes: the bike pursuit's level table. Entry k of `levelData` is level k + 1: whether
// it runs against a countdown, its length, and the health and speed of its bikes. At start it
// starts the countdown of the stored level when that level uses one; a level without a countdown
// ends only when its bikes are down.
//
// A stored level with no entry is logged once (naming the object and the field) and starts no
// countdown; `current()` then answers a bikeless entry and controllerBikes reports the level as
// unplayable.

#include <vector>

#include "level_run/timeController.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class levelDesignBikes : public binrun::Component {
  public:
    struct ld_data {
        bool useTime = true;
        int time = 120;   // seconds, with useTime
        int health = 1;   // of each bike
        float speed = 6;  // of each bike on its path, m/s
        static void reflect(binrun::Reflect<ld_data>& r) {
            r.field("useTime", &ld_data::useTime);
            r.field("time", &ld_data::time);
            r.field("health", &ld_data::health);
            r.field("speed", &ld_data::speed);
        }
    };

    std::vector<ld_data> levelData;
    binrun::Ref<timeController> tc;

  private:
    int levelNo = 0;

  public:
    // The entry of the level stored now (read afresh each call); a zero entry when there is none.
    ld_data current() const;
    // Whether the table has an entry for `level` (1-based).
    bool hasLevel(int level) const { return level >= 1 && level <= static_cast<int>(levelData.size()); }
    // "" or the line that says why `level` has no entry.
    std::string missingEntry(int level) const;

    void onStart() override;

    static void reflect(binrun::Reflect<levelDesignBikes>& r);
};
