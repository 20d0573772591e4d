/*
 * Looks up the stored level in a table and starts its countdown. hasLevel guards each lookup, as
 * level - 1 is a valid index only for levels from 1 to the table's size.
 */
#include "vehicles/levelDesignBikes.h"

#include "platform/core/engine.h"
#include "progress/playerPrefz.h"

levelDesignBikes::ld_data levelDesignBikes::current() const {
    const int level = playerPrefz::getCurrentLevel(1);
    // Spelled out because a default ld_data would claim a 120 s countdown and bikes with health 1.
    if (!hasLevel(level)) return ld_data{false, 0, 0, 0};
    return levelData[static_cast<size_t>(level - 1)];
}

std::string levelDesignBikes::missingEntry(int level) const {
    if (hasLevel(level)) return "";
    return gameObject().path() + ": levelDesignBikes.levelData has " + std::to_string(levelData.size()) +
           " entries, none for level " + std::to_string(level);
}

void levelDesignBikes::onStart() {
    levelNo = playerPrefz::getCurrentLevel(1);
    if (!hasLevel(levelNo)) {
        binrun::gameLog(missingEntry(levelNo));
        return;
    }
    const ld_data& entry = levelData[static_cast<size_t>(levelNo - 1)];
    // tc is used only for a level with a countdown, so other levels do not need it.
    if (entry.useTime) tc->startTimerLevel(entry.time);
}

void levelDesignBikes::reflect(binrun::Reflect<levelDesignBikes>& r) {
    r.field("levelData", &levelDesignBikes::levelData);
    r.field("tc", &levelDesignBikes::tc);
    r.field("levelNo", &levelDesignBikes::levelNo);
    r.op("current", &levelDesignBikes::current);
}
