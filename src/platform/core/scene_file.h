#pragma once
// Scene files: JSON, one per build index.
//
//   {"objects": [
//     {"name": "Truck", "tag": "Player", "layer": 8, "active": true, "keepAlive": false,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "playerTriggersCar", "enabled": true, "someField": 3}],
//      "children": [ ... ]}
//   ]}
//
// Every key but "name" is optional. In a component, "type" names the registered type, "enabled" is
// its enabled flag and every other key is one of its fields. References are object paths
// ("/Canvas/Panels/Fail"), resolved after all objects exist. A bad file — syntax error, unknown
// component or field, wrong type, dangling reference — is refused whole with a message naming the
// file, the line (for syntax errors), the object path and the field of every problem, one a line.
//
// Content kept in its own file: an object may name a content file, a document of the same form
// ({"objects": [...]}) whose objects become its children, after its own, as if written in place.
// "buildIf" makes that content conditional on the scene's values (integers the game provides, such
// as "level", the level about to be played): the gameplay scene holds twenty level groups and
// builds the content of the one played only.
//
//     {"name": "Level7", "content": "levels/level07.json", "buildIf": {"level": 7}}
//
// The file is named relative to the scene's folder and stays inside it; a content file names no
// content of its own. An object whose content was left out stays an empty group for that load.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace binrun {

class Engine;
class GameObject;

struct SceneBuild {
    std::vector<GameObject*> roots;  // detached: not in the scene yet
    std::string error;               // "" when it built
};

// The values "buildIf" compares with: the value of a name, or none for a name the game does not know.
using SceneValues = std::function<std::optional<int>(const std::string& name)>;

struct SceneBuildOptions {
    std::string folder;       // where content files are read from; "" takes the scene file's own folder
    SceneValues values;       // none: every "buildIf" is refused as naming an unknown value
    bool allContent = false;  // build every object's content whatever its "buildIf" (scene checks)
};

class SceneFile {
  public:
    // Reads and parses a file; "" or a message with file:line:column.
    static std::string read(const std::string& path, nlohmann::json& out);
    // Builds the objects of a parsed scene as detached trees. On error nothing is left behind.
    static SceneBuild build(Engine& engine, const nlohmann::json& doc, const std::string& label,
                            const SceneBuildOptions& options = {});
    // Both steps.
    static SceneBuild load(Engine& engine, const std::string& path, const SceneBuildOptions& options = {});
};

}  // namespace binrun
