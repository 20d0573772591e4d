#pragma once
// UiSystem: lays out the screen-space UI and routes pointers to its buttons.
//
// Each frame's draw hook (and every pointer event, so a press never sees a stale screen) walks the
// scene: under each active, enabled Canvas, every active object with an enabled Image, Text,
// Button or UiHoldButton becomes a UiWidget with its rectangle in screen pixels (origin top-left,
// y down; see UiRect and Canvas). widgets() lists them in draw order: canvas groups by sortOrder,
// inside a group in hierarchy order (parents before children).
//
// Pointers (mouse = id 0, touches by finger id):
// - The pointer's target is the topmost raycast target under it: an Image with raycastTarget, a
//   Text with raycastTarget, or a Button / UiHoldButton object without an Image (its rectangle).
//   The nearest Button or UiHoldButton on that object or its ancestors handles it; a
//   non-interactable button still catches the pointer (nothing below it is pressed).
// - pointerDown on an interactable Button presses it (Button::pressed while the pointer is over it).
//   pointerUp clicks it when the pointer is released over the same button and it is still active
//   and interactable; releasing elsewhere clicks nothing.
// - A UiHoldButton is held while any down pointer is over it (see UiHoldButton).
// A button deactivated or made non-interactable while pressed is let go without a click.

#include <map>
#include <optional>

#include <glm/vec2.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"
#include "platform/ui/ui_widget.h"

namespace binrun {

class Canvas;

class Button;
class GameObject;
class UiHoldButton;
struct TypeInfo;
enum class UiKind : unsigned char { None, Canvas, Rect, Image, Text, Button, Hold };

// Pixels at the screen's edges that a notch, rounded corners or the system's bars may cover.
struct UiInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct UiSettings {
    int screenWidth = 1280;  // pixels; the window sets its own size
    int screenHeight = 720;
    std::string spritesDir;  // "" = sprites are not loaded (headless)
    UiInsets safeInsets;     // the canvases lay out inside the screen less these
};

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine, UiSettings settings = {});

    const UiSettings& settings() const { return settings_; }
    void setScreenSize(int width, int height);  // sizes below 1 count as 1
    // Insets are clamped so that the safe area keeps at least a pixel each way.
    void setSafeInsets(UiInsets insets);
    // The part of the screen the canvases use: the screen less the safe insets, in pixels.
    UiBox safeRect() const;
    // A screen taller than wide: the game is played sideways, so the UI shows only a hint to turn
    // the phone (and catches every pointer) until the screen is wide again.
    bool portrait() const { return settings_.screenHeight > settings_.screenWidth; }
    // assets/sprites/NAME.png for a sprite name ("" when there is no sprites folder or no name).
    std::string spritePath(const std::string& spriteName) const;

    // Lays the UI out now. Each frame's draw only marks the layout stale; it is made again when next
    // asked for (the widgets, a pointer event, a hit test), so headless it costs nothing unless used.
    void refresh();
    void canvasEnabled(Canvas& canvas);
    void canvasDisabled(Canvas& canvas);
    const std::vector<UiWidget>& widgets() const {
        layOutIfStale();
        return widgets_;
    }
    // The widget of that object, or null when it is not shown.
    const UiWidget* widgetOf(const GameObject& object) const;
    // The object whose Button or UiHoldButton a pointer at (x, y) would reach, or null.
    GameObject* hitTest(float x, float y);
    // The topmost raycast target at (x, y) (what a finger there touches first), or null.
    const UiWidget* targetAt(float x, float y) const;

    // A player's tap on the object's button: pointer down and up at the centre of the part of its
    // rectangle that is on the screen. "" when that clicked the object's own Button; otherwise what
    // went wrong as a player would see it (not shown, off the screen, covered by another widget,
    // refused). Flow tests and the autopilot reach every button this way, so a covered or
    // off-screen button fails them.
    std::string tap(const GameObject& object);

    // Where a pointer holding `hold` is now, in screen pixels, or none.
    std::optional<glm::vec2> pointerHolding(const UiHoldButton& hold) const;

    // Pointer events, in screen pixels. pointerUp returns the Button it clicked, if any.
    void pointerDown(float x, float y, int id = 0);
    void pointerMove(float x, float y, int id = 0);
    Button* pointerUp(float x, float y, int id = 0);
    void releaseAllPointers();  // lets everything go without a click (focus lost, scene change)
    bool isHeld(const Button& button) const;
    bool isHeld(const UiHoldButton& button) const;

    void draw(Engine& engine) override;

  private:
    struct Pointer {
        float x = 0, y = 0;
        Ref<Button> button;      // pressed by this pointer at pointerDown
        Ref<UiHoldButton> hold;  // held by this pointer now
    };
    struct Handler {
        Button* button = nullptr;
        UiHoldButton* hold = nullptr;
    };
    Handler handlerAt(float x, float y);
    void updatePointerStates();

    void layOutIfStale() const;

    Engine& engine_;
    UiSettings settings_;
    std::vector<UiWidget> widgets_;
    bool stale_ = true;  // something may have changed since the last layout
    std::map<int, Pointer> pointers_;
    std::vector<Ref<UiHoldButton>> held_;                // hold buttons held after the last event
    std::unordered_map<const TypeInfo*, UiKind> kinds_;  // which UI component each type is
    std::vector<Ref<Canvas>> canvases_;                  // enabled canvases, nested ones included
};

}  // namespace binrun
