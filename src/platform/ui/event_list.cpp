/*
 * Saves, loads and runs calls authored in a scene. Loading checks an entry's shape, type and
 * operation at once, and queues the test that the target carries the component when references are
 * deferred. Running looks up target and component again, since either may have gone by then, and
 * passes the call through the engine. Loading errors come back as text, empty meaning success;
 * errors in running go to the engine's log and do not stop the list.
 */
#include "platform/ui/event_list.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace binrun {

int EventList::invoke() const {
    int ran = 0;
    // A copy: a call may change the list's owner (deactivate it, load a scene).
    const std::vector<EventCall> copy = calls;
    for (const EventCall& c : copy) {
        GameObject* o = c.target.get();
        if (!o) continue;
        if (c.component == kGameObject) {  // the one call on the object itself
            // Load refuses such an entry too, but calls is a public field and can be filled from
            // code.
            if (c.operation != "SetActive" || !c.argument.is_boolean()) {
                o->engine().log().line("event GameObject." + c.operation + ": takes SetActive with a bool");
                continue;
            }
            o->setActive(c.argument.get<bool>());
            ++ran;
            continue;
        }
        Component* comp = o->componentOfType(c.component);
        if (!comp) continue;
        Engine::CallResult r = o->engine().call(*comp, c.operation, c.argument);
        if (!r.error.empty())
            o->engine().log().line("event " + c.component + "." + c.operation + ": " + r.error);
        // A call the engine answered with an error is logged and still counted; one whose target
        // or component was not found is not.
        ++ran;
    }
    return ran;
}

json Codec<EventList>::save(const EventList& e) {
    json a = json::array();
    for (const EventCall& c : e.calls) {
        json o = {{"target", c.target ? json(c.target->path()) : json()},
                  {"component", c.component},
                  {"op", c.operation}};
        // Leaving out a null argument matches load, which reads a missing arg as null.
        if (!c.argument.is_null()) o["arg"] = c.argument;
        a.push_back(o);
    }
    return a;
}

std::string Codec<EventList>::load(const json& v, EventList& out, LoadContext& ctx) {
    if (!v.is_array()) return "expected an event list (an array of calls), got " + jsonTypeName(v);
    out.calls.clear();
    // The list gets its full size before the loop, so its elements keep their addresses while they
    // are filled. A refused entry leaves the earlier ones in place.
    out.calls.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const json& e = v[i];
        const std::string at = indexLabel(i);
        if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("op") ||
            !e["component"].is_string() || !e["op"].is_string())
            return nestError(
                at, "an event call is {\"target\": PATH, \"component\": TYPE, \"op\": NAME, \"arg\": ...}");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
                return nestError(at, "unknown key \"" + it.key() + "\"");
        EventCall& call = out.calls[i];
        call.component = e["component"].get<std::string>();
        call.operation = e["op"].get<std::string>();
        call.argument = e.contains("arg") ? e["arg"] : json();
        const bool onObject = call.component == kGameObject;
        Engine* engine = Engine::current();
        // With no current engine type stays null, and an entry naming a component is refused as an
        // unknown type.
        const TypeInfo* type = engine && !onObject ? engine->registry().find(call.component) : nullptr;
        if (onObject) {
            if (call.operation != "SetActive" || !call.argument.is_boolean())
                return nestError(at, "GameObject has one operation, SetActive, taking a bool");
        } else if (!type) {
            return nestError(at, "unknown component type \"" + call.component + "\"");
        } else if (!type->operationFor(call.operation, call.argument)) {
            // Tells a known operation given the wrong kind of argument from a name the type does
            // not have.
            const OperationInfo* any = type->anyOperation(call.operation);
            return nestError(at, any ? call.component + "." + call.operation + " takes " +
                                           argumentsName(*any) + ", not " + argumentsName(call.argument)
                                     : call.component + " has no operation \"" + call.operation + "\"");
        }
        // The target must exist and carry that component; checked with the other references.
        const std::string saved = ctx.location;
        // Extended just while the reference loads, and put back before the error return so that
        // the next entry starts from the same prefix.
        ctx.location += at + ".target";
        std::string err = Codec<ObjectRef>::load(e["target"], call.target, ctx);
        ctx.location = saved;
        if (!err.empty()) return nestError(at + ".target", err);
        if (!e["target"].is_null() && !onObject) {
            const std::string path = e["target"].get<std::string>();
            const std::string compName = call.component;
            const std::string where = ctx.location + at;
            // This may run after load has returned, so it owns copies of the strings; ctx is held
            // by reference and must still exist then. A path that does not resolve gives no error
            // here.
            auto check = [&ctx, path, compName, where]() -> std::string {
                GameObject* o = ctx.resolve ? ctx.resolve(path) : nullptr;
                if (o && !o->componentOfType(compName))
                    return nestError(where, "event target \"" + path + "\" has no " + compName);
                return "";
            };
            if (ctx.deferReferences)
                ctx.pending.push_back(check);
            else if (std::string c = check(); !c.empty())
                return c;
        }
    }
    return "";
}

}  // namespace binrun
