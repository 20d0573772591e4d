#pragma once
// A headless world with every game type and the audio host, for the menu screens' tests, started as a
// fresh launch (app-wide switches and the start object's instance cleared).

#include <memory>
#include <optional>
#include <string>

#include "app/component_registry.h"
#include "menus/adsController.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/audio_refs.h"
#include "platform/ui/button.h"
#include "progress/statics_.h"
#include "support/test_world.h"

namespace binrun::test {

struct MenuWorld : TestWorld {
    MenuWorld() : TestWorld(registerAllTypes) { engine->addSystem(std::make_unique<AudioHost>()); }

    GameObject* at(const std::string& path) const { return engine->findByPath(path); }
    template <class T>
    T* get(const std::string& path) const {
        GameObject* o = at(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    bool active(const std::string& path) const {
        GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // A click as a player makes it; false when the button refuses or is not there.
    bool click(const std::string& path) const {
        Button* b = get<Button>(path);
        return b && b->click();
    }
    std::string logText() const {
        std::string all;
        for (const std::string& l : log.lines()) all += l + "\n";
        return all;
    }
    static std::optional<float> mixer(const std::string& name, const std::string& parameter) {
        return AudioMixerRef{name}.getFloat(parameter);
    }
};

}  // namespace binrun::test
