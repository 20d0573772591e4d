#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace binrun {

// A named mixer: a tree of groups that sources are routed to, and exposed float parameters in
// decibels that set the volume of one group each. The main mixer exposes "vM" (music group) and
// "vFX" (effects group); further mixers expose "Master" on their root group.
//
// A group's linear gain is the product of its own level and every ancestor's level. A level comes
// from the group's exposed parameter if it has one, else from its authored level. Levels at or
// below -80 dB are silence (gain exactly 0); above 0 dB they amplify (+5 dB is about 1.78).
class AudioMixer {
  public:
    static constexpr float kSilentDb = -80.0f;
    static constexpr int kRootGroup = 0;

    // Creates the mixer with its root group, named "Master" and at 0 dB.
    explicit AudioMixer(std::string name);

    const std::string& name() const { return name_; }

    // Adds a group under `parent` (an index from addGroup or kRootGroup); returns its index.
    int addGroup(std::string groupName, int parent = kRootGroup, float levelDb = 0.0f);
    // Exposes `parameter` as the volume of `group`, starting at `initialDb`. One parameter per group;
    // a name already exposed is an assert.
    void exposeParameter(std::string parameter, int group, float initialDb = 0.0f);

    // Sets an exposed parameter. Returns false, changing nothing, when the mixer has no such name.
    bool setFloat(std::string_view parameter, float valueDb);
    // The parameter's value in dB, or nothing when the mixer has no such name.
    std::optional<float> getFloat(std::string_view parameter) const;
    std::vector<std::string> parameterNames() const;

    std::optional<int> findGroup(std::string_view groupName) const;
    int groupCount() const { return int(groups_.size()); }
    const std::string& groupName(int group) const;
    // The group's linear gain including its ancestors (see the class comment).
    float groupGain(int group) const;

    // 10^(dB/20); at or below -80 dB exactly 0.
    static float dbToLinear(float valueDb);

  private:
    struct Group {
        std::string name;
        int parent = -1;
        float levelDb = 0.0f;
        int parameter = -1;  // index into parameters_, or -1
    };
    struct Parameter {
        std::string name;
        float valueDb = 0.0f;
    };

    float groupLevelDb(const Group& group) const;

    std::string name_;
    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace binrun
