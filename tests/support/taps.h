#pragma once
// Flow tests reach buttons as a player's finger does: a tap at the centre of the button's visible
// rect, through the UI's hit testing. A covered, off-screen, hidden or non-interactable button fails
// the tap with a message saying which. (A button's `click()` or the console's `press` skips all of
// that: keep those for unit tests of what a button calls.)
//
//   EXPECT_TAP(engine, "/Canvas/ButtonPlay");        // in C++ tests
//   run("tap /Canvas/ButtonPlay");                   // in console scripts (GameConsole::run)

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_system.h"

namespace binrun::test {

// "" when the tap clicked the button at `path`; else why not.
inline std::string tap(Engine& engine, const std::string& path) {
    GameObject* o = engine.findByPath(path);
    if (!o) return "no object at " + path;
    UiSystem* ui = engine.system<UiSystem>();
    if (!ui) return "no UI system to tap " + path + " through";
    return ui->tap(*o);
}

}  // namespace binrun::test

#define EXPECT_TAP(engine, path) EXPECT_EQ(::binrun::test::tap((engine), (path)), "")
#define ASSERT_TAP(engine, path) ASSERT_EQ(::binrun::test::tap((engine), (path)), "")
