/*
 * Turns scene JSON into detached object trees, or into one text that lists its problems. build()
 * checks the outer form of the document, then a Builder goes through the objects depth first,
 * attaching components by registered type and loading their fields through the reflection table.
 * References wait in the shared LoadContext until the objects they may name exist. Problems gather
 * in one list while the walk goes on, and a single entry makes build() discard what it made, so
 * the caller gets whole trees or a message.
 */
#include "platform/core/scene_file.h"

#include <filesystem>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/game_files.h"
#include "platform/core/json_text.h"
#include "platform/core/reflection.h"

namespace binrun {

std::string SceneFile::read(const std::string& path, nlohmann::json& out) {
    return JsonText::readFile(path, out, "scene file");
}

namespace {

// "" when the document has the form of a scene file (or a content file, which has the same).
std::string documentProblem(const nlohmann::json& doc, const std::string& what) {
    // contains() has to come before the indexing: on a const JSON object, operator[] with a key it
    // lacks is undefined behaviour.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return what + " is an object with an \"objects\" array";
    // "comment" and "generator" are accepted and otherwise ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment" && it.key() != "generator")
            return "unknown top-level key \"" + it.key() + "\"";
    return "";
}

// The state of one build() call. It holds the engine, registry and options by reference, so it
// must not outlive that call.
struct Builder {
    Engine& engine;
    const Registry& registry;
    std::string label;  // the file being read: the scene's, or a content file's while it is built
    const SceneBuildOptions& options;
    std::string folder;  // where content files are
    // Parentless objects in file order: the starting points for resolving paths, and what build()
    // discards on failure.
    std::vector<GameObject*> roots;
    LoadContext ctx;
    // Set while a content file's objects are built. It stops content files from naming more
    // content, so two files can't pull each other in without end.
    bool inContent = false;

    // Every problem of the file is collected, so one check names them all; the first few hundred
    // are enough for anyone.
    std::vector<std::string> errors;
    // Past 200 problems the new message is dropped and the last kept one is returned, so back()
    // has an entry in either case.
    std::string fail(const std::string& where, const std::string& what) {
        if (errors.size() < 200) errors.push_back(label + ": " + where + ": " + what);
        return errors.back();
    }

    // An absent key counts as fine and leaves `out` alone, so the caller's default stands.
    static bool readVec3(const nlohmann::json& o, const char* key, glm::vec3& out, std::string& err) {
        if (!o.contains(key)) return true;
        LoadContext scratch;
        err = Codec<glm::vec3>::load(o[key], out, scratch);
        if (!err.empty()) err = std::string(key) + ": " + err;
        return err.empty();
    }

    // Children nested deeper than this are refused: no scene needs a tenth of it, and the builder
    // recurses once a level.
    static constexpr int maxObjectDepth = 48;

    // Builds one object and its children; returns "" or the message.
    std::string object(const nlohmann::json& o, GameObject* parent, const std::string& parentPath,
                       GameObject*& built, int depth = 1) {
        // Without a usable name nothing is created: these two returns leave `built` untouched and
        // skip whatever the entry contains.
        if (!o.is_object())
            return fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object");
        if (!o.contains("name") || !o["name"].is_string())
            return fail(parentPath + "/?", "an object needs a \"name\" string");
        const std::string name = o["name"].get<std::string>();
        const std::string path = parentPath + "/" + name;
        static const char* known[] = {"name",     "tag",   "layer",      "active",   "keepAlive", "position",
                                      "rotation", "scale", "components", "children", "content",   "buildIf"};
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) fail(path, "unknown key \"" + it.key() + "\"");
        }
        // From here on most problems are only recorded and the object is still filled in, so one
        // pass also finds the problems further down.
        GameObject* g = engine.createDetached(name);
        built = g;
        if (parent) {
            g->setParentDetached(parent);
        } else {
            // Entered before any field loads, so build() can still discard the object if a later
            // step fails or throws.
            roots.push_back(g);
        }
        if (o.contains("tag")) {
            if (!o["tag"].is_string())
                fail(path, "tag: expected a string");
            else
                g->tag = o["tag"].get<std::string>();
        }
        if (o.contains("layer")) {
            // The type test comes first because get() throws on a non-number. The range is tested
            // as long long: 4294967304 would narrow to 8 as an int and pass.
            if (!o["layer"].is_number_integer() || o["layer"].get<long long>() < 0 ||
                o["layer"].get<long long>() > 31)
                fail(path, "layer: expected an integer from 0 to 31");
            else
                g->layer = o["layer"].get<int>();
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean())
                fail(path, "active: expected true or false");
            else
                g->setActiveDetached(o["active"].get<bool>());
        }
        if (o.contains("keepAlive")) {
            if (!o["keepAlive"].is_boolean())
                fail(path, "keepAlive: expected true or false");
            else
                g->keepAlive = o["keepAlive"].get<bool>();
        }
        std::string err;
        glm::vec3 position{0}, euler{0}, scale{1};
        // Absent keys keep the defaults above: the origin, no rotation and a scale of 1. Rotation
        // is given in Euler degrees and converted below.
        if (!readVec3(o, "position", position, err) || !readVec3(o, "rotation", euler, err) ||
            !readVec3(o, "scale", scale, err))
            fail(path, err);
        g->setLocalPosition(position);
        g->setLocalRotation(quatFromEulerDegrees(euler));
        g->setLocalScale(scale);

        if (o.contains("components")) {
            const auto& comps = o["components"];
            if (!comps.is_array()) fail(path, "components: expected an array");
            // A value that is not an array was reported above; the empty array stands in for it so
            // the rest of the object is still checked.
            for (const auto& c : comps.is_array() ? comps : nlohmann::json::array()) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    fail(path, "a component needs a \"type\" string");
                    continue;
                }
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = registry.find(typeName);
                // A class registered only for its statics has no create function, so it can't be
                // attached and is refused like an unknown name.
                if (!type || !type->create) {
                    fail(path, "unknown component type \"" + typeName + "\"");
                    continue;
                }
                std::unique_ptr<Component> comp = type->create();
                // The object takes ownership here; `raw` remains for writing the enabled flag and
                // the fields.
                Component* raw = g->attachDetached(std::move(comp), type);
                for (auto it = c.begin(); it != c.end(); ++it) {
                    // "type" and "enabled" are taken before the field lookup, so a field
                    // registered under either name can't be set from a scene file.
                    if (it.key() == "type") continue;
                    if (it.key() == "enabled") {
                        if (!it.value().is_boolean()) {
                            fail(path, typeName + ".enabled: expected true or false");
                            continue;
                        }
                        raw->setEnabledDetached(it.value().get<bool>());
                        continue;
                    }
                    const FieldInfo* f = type->field(it.key());
                    if (!f) {
                        fail(path, typeName + "." + it.key() + ": unknown field");
                        continue;
                    }
                    // Says where the value sits, such as "/Truck: playerTriggersCar.someField". A
                    // nested record adds its own keys while it loads and then puts the text back.
                    ctx.location = path + ": " + typeName + "." + it.key();
                    std::string e = f->load(raw, it.value(), ctx);
                    if (!e.empty()) fail(path, nestError(typeName + "." + it.key(), e));
                }
            }
        }
        std::set<std::string> names;  // of its children, its own and its content's
        if (o.contains("children")) {
            const auto& kids = o["children"];
            if (!kids.is_array()) return fail(path, "children: expected an array");
            // Top-level objects have depth 1, so an object at depth 48 may carry an empty array
            // but no child.
            if (depth >= maxObjectDepth && !kids.empty())
                return fail(path,
                            "children: nested deeper than " + std::to_string(maxObjectDepth) + " objects");
            for (const auto& k : kids) children(k, g, path, depth, names);
        }
        // A "buildIf" without "content" goes there too, so that it is reported rather than
        // ignored. Running after the loop above puts the content's objects behind the object's own
        // children.
        if (o.contains("content") || o.contains("buildIf")) content(o, g, path, depth, names);
        return "";
    }

    // Builds one entry, from a "children" array or a content file, under `g`. A duplicate name is
    // reported and the entry is still built, so its own problems show up in the same check. An
    // entry without a name string skips the duplicate test because object() refuses it.
    void children(const nlohmann::json& k, GameObject* g, const std::string& path, int depth,
                  std::set<std::string>& names) {
        // Paths name objects, so two siblings of one name make a path that means either.
        if (k.is_object() && k.contains("name") && k["name"].is_string() &&
            !names.insert(k["name"].get<std::string>()).second)
            fail(path + "/" + k["name"].get<std::string>(),
                 "a sibling has the same name; paths to either would be ambiguous");
        GameObject* child = nullptr;
        object(k, g, path, child, depth + 1);  // its problems are collected; the siblings go on
    }

    // Whether the scene's values are those "buildIf" asks for; a bad condition is a problem of the file.
    bool wanted(const nlohmann::json& when, const std::string& path) {
        if (!when.is_object() || when.empty()) {
            fail(path, "buildIf: expected an object of scene values, such as {\"level\": 7}");
            return false;
        }
        // A mismatch doesn't end the loop, so the remaining keys are still checked. With {"level":
        // 7} and a scene value of 3 the result is false, and the content is left out without an
        // error.
        bool all = true;
        for (auto it = when.begin(); it != when.end(); ++it) {
            if (!it.value().is_number_integer()) {
                fail(path, "buildIf." + it.key() + ": expected an integer");
                return false;
            }
            const std::optional<int> value = options.values ? options.values(it.key()) : std::nullopt;
            if (!value) {
                fail(path, "buildIf." + it.key() + ": the game provides no scene value of that name");
                return false;
            }
            // Compared as long long, so a number beyond the int range can't match by being cut
            // down.
            all = all && *value == it.value().get<long long>();
        }
        // allContent overrides a mismatch only. A malformed condition or an unknown value name has
        // already returned as a problem.
        return all || options.allContent;
    }

    // The objects of the object's content file, built as its children; the file's parsed text is
    // let go as soon as they are.
    void content(const nlohmann::json& o, GameObject* g, const std::string& path, int depth,
                 std::set<std::string>& names) {
        if (!o.contains("content")) {
            fail(path, "buildIf: only an object with \"content\" has something to leave out");
            return;
        }
        const nlohmann::json& c = o["content"];
        if (!c.is_string() || c.get_ref<const std::string&>().empty()) {
            fail(path, "content: expected the name of a content file");
            return;
        }
        const std::string file = c.get<std::string>();
        if (inContent) {
            fail(path, "content: a content file names no content of its own (\"" + file + "\")");
            return;
        }
        if (!GameFiles::staysInside(file)) {
            fail(path, "content: \"" + file + "\" must name a file inside the scene folder");
            return;
        }
        // The content's objects would sit one level below this one, as children do. The file is
        // not read yet, so even an empty one is refused at this depth.
        if (depth >= maxObjectDepth) {
            fail(path, "content: nested deeper than " + std::to_string(maxObjectDepth) + " objects");
            return;
        }
        // Decided before the file is opened: content that is left out costs no reading, and its
        // file's problems stay unreported for this load. The checks above apply either way.
        if (o.contains("buildIf") && !wanted(o["buildIf"], path)) return;
        const std::string full = folder.empty() ? file : folder + "/" + file;
        nlohmann::json doc;
        if (std::string e = JsonText::readFile(full, doc, "scene content file"); !e.empty()) {
            fail(path, "content: " + e);
            return;
        }
        if (std::string e = documentProblem(doc, "a content file"); !e.empty()) {
            fail(path, "content: " + full + ": " + e);
            return;
        }
        // Problems found inside are reported under the content file's name, while object paths
        // still start at the scene's root. An exception skips the restoring below, but build()
        // creates no more objects after one.
        const std::string sceneLabel = label;
        label = full;
        inContent = true;
        for (const auto& k : doc["objects"]) children(k, g, path, depth, names);
        inContent = false;
        label = sceneLabel;
    }

    // Looks among the new objects first, so they win over a living object with the same path.
    GameObject* resolve(const std::string& path) {
        if (GameObject* o = GameObject::findAbsolutePath(roots, path)) return o;
        return engine.findByPath(path);  // objects kept alive from earlier scenes
    }
};

}  // namespace

SceneBuild SceneFile::build(Engine& engine, const nlohmann::json& doc, const std::string& label,
                            const SceneBuildOptions& options) {
    Builder b{engine, engine.registry(), label, options, options.folder, {}, {}, false, {}};
    // A reference may name an object further down the file, so references are queued in
    // ctx.pending instead of being resolved while loading.
    b.ctx.deferReferences = true;
    b.ctx.resolve = [&b](const std::string& p) { return b.resolve(p); };
    SceneBuild result;
    // Nothing has been created yet, so there is nothing to discard.
    if (std::string e = documentProblem(doc, "a scene file"); !e.empty()) {
        result.error = label + ": " + e;
        return result;
    }
    std::set<std::string> rootNames;
    try {
        for (const auto& o : doc["objects"]) {
            if (o.is_object() && o.contains("name") && o["name"].is_string() &&
                !rootNames.insert(o["name"].get<std::string>()).second)
                b.fail(std::string("/").append(o["name"].get<std::string>()),
                       "another top-level object has the same name; paths to either would be ambiguous");
            GameObject* built = nullptr;
            b.object(o, nullptr, "", built);
        }
    } catch (const nlohmann::json::exception& e) {  // a codec's slip must not end the game
        // The objects after the failing one are not built. This entry makes the build fail, so the
        // partial trees are discarded below.
        b.errors.push_back(label + ": " + e.what());
    }
    // Runs even when there are problems already, so dangling references are listed as well. It has
    // to stay ahead of the discarding, while the objects still exist.
    for (auto& fix : b.ctx.pending)
        if (std::string e = fix(); !e.empty() && b.errors.size() < 200) b.errors.push_back(label + ": " + e);
    // One problem a line, in file order (references last).
    for (const std::string& e : b.errors) result.error += (result.error.empty() ? "" : "\n") + e;
    if (!result.error.empty()) {
        for (GameObject* r : b.roots) engine.discardDetached(r);
        return result;
    }
    result.roots = std::move(b.roots);
    return result;
}

SceneBuild SceneFile::load(Engine& engine, const std::string& path, const SceneBuildOptions& options) {
    nlohmann::json doc;
    SceneBuild result;
    result.error = read(path, doc);
    if (!result.error.empty()) return result;
    SceneBuildOptions withFolder = options;
    // "scenes/3.json" gives "scenes". A bare file name gives "", and content() then uses the
    // content file's name as it stands.
    if (withFolder.folder.empty()) withFolder.folder = std::filesystem::path(path).parent_path().string();
    return build(engine, doc, path, withFolder);
}

}  // namespace binrun
