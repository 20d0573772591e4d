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

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace binrun {

class Engine;
class GameObject;

struct SceneBuild {
    std::vector<GameObject*> roots;  // detached: not in the scene yet
    std::string error;               // "" when it built
};

class SceneFile {
  public:
    // Reads and parses a file; "" or a message with file:line:column.
    static std::string read(const std::string& path, nlohmann::json& out);
    // Builds the objects of a parsed scene as detached trees. On error nothing is left behind.
    static SceneBuild build(Engine& engine, const nlohmann::json& doc, const std::string& label);
    // Both steps.
    static SceneBuild load(Engine& engine, const std::string& path);
};

}  // namespace binrun
