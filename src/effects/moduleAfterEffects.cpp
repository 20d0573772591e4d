/*
 * Plays the effect and sound of a finished task, and steps the dialogue bar along with the mood of
 * the baby on level 7. Task requests funnel into playTaskCompleteByIndex, whichever form the
 * caller uses. A dialogue step runs from showDial through extra, which reacts to the current
 * dIndex, to the sequence showDial2, which waits for gameplay to start, fills and shows the bar
 * and schedules HideBar. HideBar advances dIndex, so the count that one step leaves behind decides
 * what extra does in the next. The sounds themselves belong to SM, which must be set before
 * onStart runs on levels 7 and 8.
 */
#include "effects/moduleAfterEffects.h"

#include "platform/core/engine.h"
#include "platform/render/particle_system.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"

namespace {

constexpr const char* kDialoguePoint = "assignC";  // the tag of a dialogue point's zone

int currentLevel() {
    return playerPrefz::getCurrentLevel(1);
}

}  // namespace

void moduleAfterEffects::onAwake() {
    instance = this;
}

void moduleAfterEffects::onStart() {
    // The baby of the on-foot levels is contented from the start.
    if (currentLevel() == 7) SM->happyLevel();
    if (currentLevel() == 8) SM->happyLevel();
    // A level with dialogue points but no dialogue group would never show its bar: say so once.
    if (std::string missing = missingDialogueGroup(currentLevel());
        !missing.empty() && !engine().findAllWithTag(kDialoguePoint).empty())
        binrun::gameLog(missing);
}

// Needs both halves to report a problem: a dialogue point somewhere in the level's tree and no
// group for that level. Once a point is found, talks stays true and the remaining objects cannot
// change the answer.
std::vector<std::string> moduleAfterEffects::levelProblems(int level,
                                                           const binrun::GameObject& levelObjects) const {
    bool talks = false;
    binrun::forEachInTree(levelObjects, [&](const binrun::GameObject& o) {
        talks = talks || o.tag == kDialoguePoint;
        return !talks;
    });
    if (std::string missing = missingDialogueGroup(level); talks && !missing.empty()) return {missing};
    return {};
}

// Groups are counted from child 0 and levels from 1, so level n needs at least n children: with 7
// groups, level 7 passes (7 <= 7) and level 8 is reported. An unset parent or a level below 1 is
// not reported here. The level test comes before the cast to size_t, which would turn a negative
// level into a huge number.
std::string moduleAfterEffects::missingDialogueGroup(int level) const {
    if (!parentSimpleDialouges || level < 1 ||
        static_cast<size_t>(level) <= parentSimpleDialouges->childCount())
        return "";
    return "moduleAfterEffects on " + gameObject().path() + ": parentSimpleDialouges has " +
           std::to_string(parentSimpleDialouges->childCount()) + " dialogue groups, none for level " +
           std::to_string(level) + "; its dialogue bar will not show";
}

// ---- task effects ---------------------------------------------------------------------------------

void moduleAfterEffects::playTaskComplete(glm::vec3 worldPos) {
    playTaskCompleteByIndex(worldPos, 0);
}

void moduleAfterEffects::playTaskCompleteSmall(glm::vec3 worldPos) {
    playTaskCompleteByIndex(worldPos, 1);
}

// The range check comes before anything is touched, so a bad index moves no effect, leaves tempP
// as it was and plays no sound. With two entries only 0 and 1 pass.
void moduleAfterEffects::playTaskCompleteByIndex(glm::vec3 worldPos, int indexT) {
    if (indexT < 0 || static_cast<size_t>(indexT) >= taskParticles.size()) {
        binrun::gameLog("moduleAfterEffects: no task effect " + std::to_string(indexT) +
                        " (taskParticles has " + std::to_string(taskParticles.size()) + ")");
        return;
    }
    tempP = taskParticles[static_cast<size_t>(indexT)];
    // Moved before Play, so that the restarted effect begins at the new place.
    tempP->setPosition(worldPos);
    tempP->getComponent<binrun::ParticleSystem>()->Play();
    SM->playTaskCompSound();
}

void moduleAfterEffects::playTaskCompleteAt(binrun::GameObject* where) {
    playTaskCompleteByIndexAt(where, 0);
}

void moduleAfterEffects::playTaskCompleteSmallAt(binrun::GameObject* where) {
    playTaskCompleteByIndexAt(where, 1);
}

// The position is read before the index is checked, so `where` has to be a usable object even when
// the index turns out to be out of range.
void moduleAfterEffects::playTaskCompleteByIndexAt(binrun::GameObject* where, int indexT) {
    binrun::ObjectRef at(where);
    playTaskCompleteByIndex(at->position(), indexT);
}

int moduleAfterEffects::getIndex(const std::vector<binrun::ObjectRef>& arr) const {
    if (arr.empty()) return 0;
    // The upper bound is exclusive, so 3 entries give 0, 1 or 2. The 0 returned for an empty list
    // is not a valid index into it, and a caller must check for that itself.
    return engine().random().range(0, static_cast<int>(arr.size()));
}

// ---- dialogue -------------------------------------------------------------------------------------

void moduleAfterEffects::showDial(int delaySec) {
    xOnce = true;
    // Runs at once, before the sequence waits for gameplay to start, so the baby's change of mood
    // can come ahead of the bar. It sees dIndex as the finished steps left it.
    extra();
    startSequence("showDial2", showDial2(delaySec));
}

binrun::Sequence moduleAfterEffects::showDial2(int delaySec) {
    co_await binrun::wait(0.01f);
    auto started = [] { return statics_::GAMEPLAY_STARTED; };
    co_await binrun::until(started);
    const std::string line = getDialouge();  // a level with no dialogue group stops the step here
    barUI->text = line;
    bar->setActive(true);
    // Scheduled only after the bar is up, so delaySec does not include the wait for gameplay to
    // start. The method is named by a string here and in reflect; a rename must change both.
    invoke("HideBar", static_cast<float>(delaySec));
}

std::string moduleAfterEffects::getDialouge() const {
    // The level's group must exist; its content is the scene's own business, no text is read from it.
    const int level = currentLevel();
    // Level 3 takes child 2. Levels below 1 are turned into a null group first, because level - 1
    // would wrap to a huge index when cast to size_t.
    binrun::GameObject* group =
        level >= 1 ? parentSimpleDialouges->child(static_cast<size_t>(level - 1)) : nullptr;
    if (!group) binrun::throwMissingReference("dialogue group of the current level");
    return "";
}

// Leaves the bar visible and only closes the step in the count; taking the bar down is left to
// hideFB.
void moduleAfterEffects::HideBar() {
    ++dIndex;
}

void moduleAfterEffects::hideFB(bool v) {
    // showDial sets xOnce before its bar appears and nothing in this class clears it, so from the
    // first step on `v` goes straight to the bar.
    if (xOnce) bar->setActive(v);
}

// dIndex counts finished steps, so 2 means that two HideBar calls have run and the third step is
// starting.
void moduleAfterEffects::extra() {
    // Level 7: the baby cries at the third dialogue step and is contented again at the fifth.
    if (currentLevel() == 7 && dIndex == 2) {
        // The contented sounds stop before the crying starts, so the two moods do not overlap.
        SM->happyStop();
        SM->babyCry->play();
    }
    if (currentLevel() == 7 && dIndex == 4) {
        SM->happyLevel();
        SM->babyCry->stop();
    }
}

void moduleAfterEffects::reflect(binrun::Reflect<moduleAfterEffects>& r) {
    r.field("SM", &moduleAfterEffects::SM);
    r.field("taskParticles", &moduleAfterEffects::taskParticles);
    r.field("tempP", &moduleAfterEffects::tempP);
    r.field("bar", &moduleAfterEffects::bar);
    r.field("barUI", &moduleAfterEffects::barUI);
    r.field("xOnce", &moduleAfterEffects::xOnce);
    r.field("dIndex", &moduleAfterEffects::dIndex);
    r.field("parentSimpleDialouges", &moduleAfterEffects::parentSimpleDialouges);
    r.op("playTaskComplete", &moduleAfterEffects::playTaskCompleteAt);
    r.op("playTaskCompleteSmall", &moduleAfterEffects::playTaskCompleteSmallAt);
    r.op("playTaskCompleteByIndex", &moduleAfterEffects::playTaskCompleteByIndexAt);
    r.op("showDial", &moduleAfterEffects::showDial);
    r.op("hideFB", &moduleAfterEffects::hideFB);
    r.op("HideBar", &moduleAfterEffects::HideBar);
    r.staticField("instance", &moduleAfterEffects::instance);
}
