/*
 * Drives the task sound and the baby's contented and crying sources. happyLevel starts the loop
 * and, through a message, the happy2 sequence; happyStop ends both, while crying is switched
 * separately by the caller.
 */
#include "effects/soundManager.h"

#include "platform/core/engine.h"

void soundManager::onAwake() {
    instance = this;
}

void soundManager::onStart() {
    // at(0) throws on an empty list, so a scene without a task clip fails here at start rather
    // than at the first finished task.
    taskCompAS->setClip(taskClips.at(0));
}

void soundManager::playTaskCompSound() {
    if (taskCompAS->isPlaying()) return;
    taskCompAS->playOneShot(taskClips.at(0));
}

int soundManager::getIndex(const std::vector<binrun::AudioClipRef>&) const {
    return 0;
}

void soundManager::happyLevel() {
    babyHappy1->setLoop(true);
    babyHappy1->play();
    // The method is reached by its name, which must match the one registered in reflect and the
    // one happyStop uses.
    engine().sendMessage(gameObject(), "happy2");
}

binrun::Sequence soundManager::happy2() {
    // Cycles until happyStop stops the sequence by its name.
    for (;;) {
        const float before = engine().random().range(1.0f, 5.0f);
        co_await binrun::wait(before);
        babyHappy2->play();
        const float after = engine().random().range(4.0f, 12.0f);
        // Counted from the start of the sound, not its end, so one cycle lasts between 5 and 17
        // seconds.
        co_await binrun::wait(after);
    }
}

void soundManager::happyStop() {
    // The sequence is stopped first, so it cannot start babyHappy2 again once the sources are
    // silent.
    stopSequence("happy2");
    babyHappy1->stop();
    babyHappy2->stop();
}

void soundManager::cryStart() {
    babyCry->play();
}

void soundManager::cryStop() {
    babyCry->stop();
}

void soundManager::reflect(binrun::Reflect<soundManager>& r) {
    r.field("taskClips", &soundManager::taskClips);
    r.field("taskCompAS", &soundManager::taskCompAS);
    r.field("babyCry", &soundManager::babyCry);
    r.field("babyHappy1", &soundManager::babyHappy1);
    r.field("babyHappy2", &soundManager::babyHappy2);
    r.op("playTaskCompSound", &soundManager::playTaskCompSound);
    r.op("happyLevel", &soundManager::happyLevel);
    r.op("happyStop", &soundManager::happyStop);
    r.op("cryStart", &soundManager::cryStart);
    r.op("cryStop", &soundManager::cryStop);
    r.op("happy2", &soundManager::happy2);
    r.staticField("instance", &soundManager::instance);
}
