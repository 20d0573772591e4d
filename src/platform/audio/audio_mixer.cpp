/*
 * Holds groups and parameters in two vectors that only grow, so an index once given out stays
 * good. Groups point to their parent and their parameter by index, and groupGain climbs the
 * parents, multiplying levels. A group must be added before a parameter can be exposed on it.
 */
#include "platform/audio/audio_mixer.h"

#include <cassert>
#include <cmath>

namespace binrun {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // Pushed first, so its index is kRootGroup; its parent of -1 ends the climb in groupGain.
    groups_.push_back({"Master", -1, 0.0f, -1});
}

int AudioMixer::addGroup(std::string groupName, int parent, float levelDb) {
    // A parent is older than its child and has the lower index, so the tree cannot hold a cycle.
    assert(parent >= 0 && parent < int(groups_.size()) && "addGroup: parent must be an existing group index");
    groups_.push_back({std::move(groupName), parent, levelDb, -1});
    return int(groups_.size()) - 1;
}

void AudioMixer::exposeParameter(std::string parameter, int group, float initialDb) {
    assert(group >= 0 && group < int(groups_.size()) && "exposeParameter: no such group");
    assert(!getFloat(parameter) && "exposeParameter: the name is already exposed on this mixer");
    assert(groups_[group].parameter < 0 && "exposeParameter: the group's volume is already exposed");
    parameters_.push_back({std::move(parameter), initialDb});
    // From here on the group's authored level is ignored: a -6 dB group exposed with the default
    // initialDb plays at 0 dB.
    groups_[group].parameter = int(parameters_.size()) - 1;
}

bool AudioMixer::setFloat(std::string_view parameter, float valueDb) {
    for (Parameter& p : parameters_) {
        if (p.name == parameter) {
            p.valueDb = valueDb;
            return true;
        }
    }
    return false;
}

std::optional<float> AudioMixer::getFloat(std::string_view parameter) const {
    for (const Parameter& p : parameters_) {
        if (p.name == parameter) return p.valueDb;
    }
    return std::nullopt;
}

std::vector<std::string> AudioMixer::parameterNames() const {
    std::vector<std::string> names;
    for (const Parameter& p : parameters_) names.push_back(p.name);
    return names;
}

std::optional<int> AudioMixer::findGroup(std::string_view groupName) const {
    // addGroup accepts a name twice; the lowest index wins here.
    for (int i = 0; i < int(groups_.size()); ++i) {
        if (groups_[i].name == groupName) return i;
    }
    return std::nullopt;
}

const std::string& AudioMixer::groupName(int group) const {
    assert(group >= 0 && group < int(groups_.size()) && "groupName: no such group");
    return groups_[group].name;
}

float AudioMixer::groupLevelDb(const Group& group) const {
    return group.parameter >= 0 ? parameters_[group.parameter].valueDb : group.levelDb;
}

float AudioMixer::groupGain(int group) const {
    assert(group >= 0 && group < int(groups_.size()) && "groupGain: no such group");
    float gain = 1.0f;
    // Decibels add up along the way: a -6 dB group under a -6 dB parent gives about 0.501 * 0.501
    // = 0.251, or -12 dB. One silent ancestor makes the whole product 0.
    for (int g = group; g >= 0; g = groups_[g].parent) gain *= dbToLinear(groupLevelDb(groups_[g]));
    return gain;
}

float AudioMixer::dbToLinear(float valueDb) {
    if (!(valueDb > kSilentDb)) return 0.0f;  // also NaN
    return std::pow(10.0f, valueDb / 20.0f);
}

}  // namespace binrun
