/*
 * Lays out the canvases as a flat list of widgets in screen pixels, bottom to top, and routes
 * pointers to buttons through that list. Layout walks the tree, collects widgets per canvas and
 * sorts these groups; hit tests read the result backwards. Pointer calls refresh the list before
 * they test against it, then updatePointerStates derives the pressed and held flags and runs the
 * hold buttons' events. draw marks the list stale, so that const queries rebuild it on demand.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_hold_button.h"

namespace binrun {

const char* uiWidgetTypeName(UiWidgetType type) {
    switch (type) {
        case UiWidgetType::Image:
            return "Image";
        case UiWidgetType::Text:
            return "Text";
        case UiWidgetType::Button:
            return "Button";
        case UiWidgetType::HoldButton:
            return "UiHoldButton";
    }
    // Reached just by a value outside the cases above.
    return "?";
}

namespace {

// Reference units to screen pixels: screen = unit * scale + offset, per axis.
struct Mapping {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    UiBox apply(const UiBox& b) const {
        // With sx = 2 and tx = 10, a box at x = 5 and 20 wide lands at x = 20 and is 40 wide.
        UiBox r{b.x * sx + tx, b.y * sy + ty, b.w * sx, b.h * sy};
        // A negative scale mirrors the widget; its rectangle stays a plain one.
        if (r.w < 0) r.x += r.w, r.w = -r.w;
        // For example y = 100 with h = -40 becomes y = 60 with h = 40, so that contains and the
        // overlap tests work on it.
        if (r.h < 0) r.y += r.h, r.h = -r.h;
        return r;
    }
};

// The widgets of one canvas in the order they were visited. Layout refers to a group by index,
// because the vector holding the groups may move them as it grows.
struct Group {
    int sortOrder = 0;
    std::vector<UiWidget> widgets;
};

template <class T>
T* enabledComponent(const GameObject& o) {
    // Tests the component's own switch, not whether its object is active.
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// None is an answer too, and kindOf caches it like the others; that spares ordinary components the
// six failed casts next time.
UiKind classify(const Component& c) {
    if (dynamic_cast<const Canvas*>(&c)) return UiKind::Canvas;
    if (dynamic_cast<const UiRect*>(&c)) return UiKind::Rect;
    if (dynamic_cast<const Image*>(&c)) return UiKind::Image;
    if (dynamic_cast<const Text*>(&c)) return UiKind::Text;
    if (dynamic_cast<const Button*>(&c)) return UiKind::Button;
    if (dynamic_cast<const UiHoldButton*>(&c)) return UiKind::Hold;
    return UiKind::None;
}

class Layout {
  public:
    // The cache is borrowed from the UI system, so that it outlives this one layout pass and later
    // passes start with the types already known.
    Layout(const UiBox& safe, std::unordered_map<const TypeInfo*, UiKind>& kinds)
        : safe_(safe), kinds_(kinds) {}

    // A group of -1 means that no canvas has been met on the way down. map and group are passed by
    // value, so a scale or a nested canvas affects the object's own subtree and not its siblings.
    // A top-level canvas takes its box and mapping from the safe area, and its UiRect and local
    // scale are not applied.
    void visit(GameObject& o, const std::string& parentPath, const UiBox& parentBox, Mapping map, int group) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        Parts parts = partsOf(o);
        Canvas* canvas = parts.canvas;
        if (canvas && !canvas->enabled()) return;  // a disabled canvas hides all it holds
        UiBox box = parentBox;
        if (group < 0) {
            if (!canvas) {
                const std::string path = parentPath + "/" + o.name;
                for (GameObject* c : o.children()) visit(*c, path, parentBox, map, -1);
                return;
            }
            // A top-level canvas fills the safe area, scaled for its size.
            const float s = canvas->scaleFor(safe_.w, safe_.h);
            // The box is in reference units and the mapping leads back to pixels: a safe area of
            // 2560 x 1440 at scale 2 gives a box of 1280 x 720, and unit 100 lands at pixel 200
            // plus the safe area's offset.
            box = {0, 0, safe_.w / s, safe_.h / s};
            map = {s, s, safe_.x, safe_.y};
            group = newGroup(canvas->sortOrder);
        } else {
            const UiRect* rect = parts.rect;
            if (rect) box = rect->place(parentBox);
            const glm::vec3 ls = o.localScale();
            if (ls.x != 1 || ls.y != 1) {
                // Without a UiRect the centre serves as the pivot. With map.sx = 2, map.tx = 0,
                // p.x = 100 and ls.x = 0.5 the new scale is 1 and the new offset 100, so the pivot
                // stays at pixel 200 (2 * 100 before, 1 * 100 + 100 after).
                const glm::vec2 p =
                    rect ? rect->pivotPoint(box) : glm::vec2(box.x + box.w / 2, box.y + box.h / 2);
                // Scaling about the pivot: x' = (x - p) * ls + p, then the parent's mapping.
                map = {map.sx * ls.x, map.sy * ls.y, map.tx + map.sx * p.x * (1 - ls.x),
                       map.ty + map.sy * p.y * (1 - ls.y)};
            }
            // From here down the subtree draws in its own group, while the parent's later children
            // go on filling the parent's group.
            if (canvas) group = newGroup(canvas->sortOrder);
        }
        const std::string path = parentPath + "/" + o.name;
        // Added before the children are visited, so within a group a parent lies under its
        // children.
        addWidget(o, parts, path, box, map, group);
        for (GameObject* c : o.children()) visit(*c, path, box, map, group);
    }

    std::vector<UiWidget> result() {
        // Stability keeps equal sort orders in the order the canvases were visited: 0, 5, 0 comes
        // out as first, third, second. This has to wait until the walk is over, since sorting
        // changes the indices that visit hands around, and the widgets are moved out of the
        // groups.
        std::stable_sort(groups_.begin(), groups_.end(),
                         [](const Group& a, const Group& b) { return a.sortOrder < b.sortOrder; });
        std::vector<UiWidget> out;
        for (Group& g : groups_)
            for (UiWidget& w : g.widgets) out.push_back(std::move(w));
        return out;
    }

  private:
    // The UI components of an object, found in one pass; the widgets count only when enabled.
    struct Parts {
        Canvas* canvas = nullptr;
        UiRect* rect = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
        Button* button = nullptr;
        UiHoldButton* hold = nullptr;
    };
    // The first component of a kind wins. Widgets that are disabled are passed over, so a later
    // enabled one can still be found.
    Parts partsOf(const GameObject& o) {
        Parts p;
        for (const auto& owned : o.components()) {
            Component* c = owned.get();
            if (c->destroyed()) continue;
            switch (kindOf(*c)) {
                case UiKind::Canvas:
                    // Taken even when disabled, because visit must see a disabled canvas to hide
                    // what it holds.
                    if (!p.canvas) p.canvas = static_cast<Canvas*>(c);
                    break;
                case UiKind::Rect:
                    if (!p.rect) p.rect = static_cast<UiRect*>(c);
                    break;
                case UiKind::Image:
                    if (!p.image && c->enabled()) p.image = static_cast<Image*>(c);
                    break;
                case UiKind::Text:
                    if (!p.text && c->enabled()) p.text = static_cast<Text*>(c);
                    break;
                case UiKind::Button:
                    if (!p.button && c->enabled()) p.button = static_cast<Button*>(c);
                    break;
                case UiKind::Hold:
                    if (!p.hold && c->enabled()) p.hold = static_cast<UiHoldButton*>(c);
                    break;
                case UiKind::None:
                    break;
            }
        }
        return p;
    }
    // dynamic_cast is slow when it fails, and most components are not UI: the answer is kept per
    // registered type.
    UiKind kindOf(const Component& c) {
        // A component without a registered type has no key for the cache and is classified afresh
        // each time.
        if (!c.type()) return classify(c);
        // One lookup serves both cases: a new key goes in as None and is then overwritten with the
        // real answer.
        auto [it, added] = kinds_.try_emplace(c.type(), UiKind::None);
        if (added) it->second = classify(c);
        return it->second;
    }

    int newGroup(int sortOrder) {
        groups_.push_back({sortOrder, {}});
        return int(groups_.size()) - 1;
    }

    void addWidget(GameObject& o, const Parts& parts, const std::string& path, const UiBox& box,
                   const Mapping& map, int group) {
        Image* image = parts.image;
        Text* text = parts.text;
        Button* button = parts.button;
        UiHoldButton* hold = parts.hold;
        // An object without a widget adds nothing to the list, but visit still goes on to its
        // children.
        if (!image && !text && !button && !hold) return;

        UiWidget w;
        w.object = o.ref();
        w.path = path;
        // One object gives one widget, however many of these components it has. The type names the
        // strongest of them, while picture and text are both filled in below.
        w.type = button  ? UiWidgetType::Button
                 : hold  ? UiWidgetType::HoldButton
                 : image ? UiWidgetType::Image
                         : UiWidgetType::Text;
        w.rect = map.apply(box);
        // Text follows the vertical scale: a fontSize of 32 at scale 2 is 64 pixels. The absolute
        // value keeps it positive on a mirrored widget.
        w.scale = std::abs(map.sy);
        w.sortOrder = groups_[size_t(group)].sortOrder;
        if (image) {
            w.hasImage = true;
            w.sprite = image->shownSprite().name;
            w.color = image->color;
            w.fillAmount = image->fillAmount;
            w.fillMethod = image->fillMethod;
            if (button) {
                // The button's look: a tint over the picture and, when set, its own sprite.
                if (!button->interactable) {
                    // Tints multiply channel by channel: a picture alpha of 0.8 under a tint alpha
                    // of 0.5 shows at 0.4. Being disabled takes precedence over being pressed.
                    w.color = w.color * button->disabledColor;
                    if (button->disabledSprite) w.sprite = button->disabledSprite.name;
                } else if (button->pressed) {
                    w.color = w.color * button->pressedColor;
                    if (button->pressedSprite) w.sprite = button->pressedSprite.name;
                } else {
                    w.color = w.color * button->normalColor;
                }
            }
        }
        if (text) {
            w.hasText = true;
            w.text = text->text;
            w.fontPixels = text->fontSize * w.scale;
            w.textColor = text->color;
            w.alignment = text->alignment;
            w.bold = text->bold;
        }
        w.isButton = button || hold;
        // A hold button has no such switch and counts as interactable whenever it is shown.
        w.interactable = button ? button->interactable : true;
        w.pressed = (button && button->pressed) || (hold && hold->held);
        // Where there is an image, its flag or the text's decides, even on a button. A button
        // without an image catches pointers by itself, since it would otherwise depend on its
        // label's flag.
        w.raycastTarget =
            (image && image->raycastTarget) || (text && text->raycastTarget) || (!image && (button || hold));
        groups_[size_t(group)].widgets.push_back(std::move(w));
    }

    UiBox safe_;
    std::unordered_map<const TypeInfo*, UiKind>& kinds_;
    std::vector<Group> groups_;
};

// The whole UI of a portrait screen: a dark backdrop that catches every pointer, and the hint.
UiWidget rotateHint(const UiBox& screen) {
    // The widget has no object, so handlerAt finds no button above it and the pointer ends there.
    // The scale is relative to a width of 720: at 1080 pixels it is 1.5 and the text is 60 pixels
    // high.
    UiWidget w;
    w.path = "/RotateHint";
    w.type = UiWidgetType::Image;
    w.rect = screen;
    w.scale = screen.w / 720;
    w.hasImage = true;
    w.color = {0.06f, 0.09f, 0.13f, 1};
    w.hasText = true;
    w.text = "Turn your phone sideways to play";
    w.fontPixels = 40 * w.scale;
    w.textColor = {1, 1, 1, 1};
    w.bold = true;
    w.raycastTarget = true;
    return w;
}

}  // namespace

UiSystem::UiSystem(Engine& engine, UiSettings settings) : engine_(engine), settings_(std::move(settings)) {
    // Passing the settings' own size back has an effect only when a side is below 1: it is then
    // raised to 1, which safeRect relies on.
    setScreenSize(settings_.screenWidth, settings_.screenHeight);
}

void UiSystem::setScreenSize(int width, int height) {
    // The window tells its size every frame; only a change is an event.
    if (std::max(1, width) == settings_.screenWidth && std::max(1, height) == settings_.screenHeight) return;
    // Naming the returned object keeps it alive until the function ends, so the change below
    // happens while it exists. The pointer functions do the same around the calls they trigger.
    const Input::Hearing heard =
        engine_.input().hear(InputEvent::screen(std::max(1, width), std::max(1, height)));
    settings_.screenWidth = std::max(1, width);
    settings_.screenHeight = std::max(1, height);
}

// An empty result means there is no file to load, either because no directory is set or because
// the widget has no sprite.
std::string UiSystem::spritePath(const std::string& spriteName) const {
    if (settings_.spritesDir.empty() || spriteName.empty()) return "";
    return settings_.spritesDir + "/" + spriteName + ".png";
}

void UiSystem::setSafeInsets(UiInsets insets) {
    const Input::Hearing heard =
        engine_.input().hear(InputEvent::safeInsets(insets.left, insets.top, insets.right, insets.bottom));
    // Stored as given; safeRect does the limiting, so the insets are fitted to whatever the screen
    // size is at that time.
    settings_.safeInsets = insets;
}

UiBox UiSystem::safeRect() const {
    const float w = float(settings_.screenWidth), h = float(settings_.screenHeight);
    const UiInsets& in = settings_.safeInsets;
    // Left and top are limited first, and right and bottom get what remains, so the rectangle is
    // at least one pixel each way. On a width of 100, left 80 and right 50 become 80 and 19,
    // leaving 1.
    const float left = std::clamp(in.left, 0.0f, w - 1), top = std::clamp(in.top, 0.0f, h - 1);
    const float right = std::clamp(in.right, 0.0f, w - 1 - left),
                bottom = std::clamp(in.bottom, 0.0f, h - 1 - top);
    return {left, top, w - left - right, h - top - bottom};
}

void UiSystem::refresh() {
    const UiBox screen{0, 0, float(settings_.screenWidth), float(settings_.screenHeight)};
    if (portrait()) {
        // The hint replaces the whole list, so in portrait no scene widget can be found or hit.
        widgets_ = {rotateHint(screen)};
        return;
    }
    Layout layout(safeRect(), kinds_);
    // Only the top-level canvases are walked (nested ones come with their parents), in hierarchy
    // order so that equal sort orders draw as the scene lists them.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<std::pair<std::vector<size_t>, GameObject*>> tops;
    for (const Ref<Canvas>& c : canvases_) {
        GameObject& o = c->gameObject();
        // An ancestor's canvas counts even when it is disabled. Its nested canvases are therefore
        // not promoted to top level and stay hidden with it.
        bool nested = false;
        for (GameObject* p = o.parent(); p && !nested; p = p->parent())
            nested = p->getComponent<Canvas>() != nullptr;
        if (nested || !o.activeInHierarchy()) continue;
        // Keys compare element by element, which gives hierarchy order: {1, 5} comes before {2},
        // and {2} before {2, 0}.
        std::vector<size_t> key;  // sibling indices from the root down
        GameObject* node = &o;
        for (; node->parent(); node = node->parent()) {
            const auto& sib = node->parent()->children();
            key.insert(key.begin(), size_t(std::find(sib.begin(), sib.end(), node) - sib.begin()));
        }
        const auto& roots = engine_.roots();
        key.insert(key.begin(), size_t(std::find(roots.begin(), roots.end(), node) - roots.begin()));
        tops.emplace_back(std::move(key), &o);
    }
    std::sort(tops.begin(), tops.end());
    // An object listed twice, for instance with two canvases on it, has equal neighbouring entries
    // after the sort; dropping one keeps its widgets from being laid out twice.
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    // The screen box and the empty mapping are placeholders that visit replaces when it reaches
    // the canvas.
    for (auto& [key, o] : tops) layout.visit(*o, o->parent() ? o->parent()->path() : "", screen, {}, -1);
    widgets_ = layout.result();
    stale_ = false;
}

void UiSystem::layOutIfStale() const {
    // A cache of the scene's state: laying out changes nothing a caller can see but the answer.
    if (stale_) const_cast<UiSystem*>(this)->refresh();
}

void UiSystem::canvasEnabled(Canvas& canvas) {
    canvases_.push_back(Ref<Canvas>(&canvas));
}
void UiSystem::canvasDisabled(Canvas& canvas) {
    std::erase(canvases_, Ref<Canvas>(&canvas));
}

// The pointer returned leads into widgets_, so it is good until the next refresh replaces the
// list. Null means the object shows no widget.
const UiWidget* UiSystem::widgetOf(const GameObject& object) const {
    layOutIfStale();
    for (const UiWidget& w : widgets_)
        if (w.object.get() == &object) return &w;
    return nullptr;
}

// Uses the list as it stands, so a caller has to refresh first. Going backwards meets the topmost
// widget first.
UiSystem::Handler UiSystem::handlerAt(float x, float y) {
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if (!it->raycastTarget || !it->rect.contains(x, y)) continue;
        // The topmost target decides: its own button or the nearest one above it, else nothing
        // (a panel's backdrop keeps pointers off what lies below).
        for (GameObject* o = it->object.get(); o; o = o->parent()) {
            // This is how a press on a label or icon inside a button reaches the button: the climb
            // starts at the widget's own object and stops at the first one with a handler.
            Handler h{enabledComponent<Button>(*o), enabledComponent<UiHoldButton>(*o)};
            if (h.button || h.hold) return h;
        }
        return {};
    }
    return {};
}

std::optional<glm::vec2> UiSystem::pointerHolding(const UiHoldButton& hold) const {
    // The link from pointer to hold button is set by updatePointerStates. With several pointers on
    // the same button, the first one found in the map is given.
    for (const auto& [id, p] : pointers_)
        if (p.hold.get() == &hold) return glm::vec2(p.x, p.y);
    return std::nullopt;
}

GameObject* UiSystem::hitTest(float x, float y) {
    refresh();
    Handler h = handlerAt(x, y);
    // Where one object has both kinds, the Button is named first; either way the answer is the
    // same object.
    if (h.button) return &h.button->gameObject();
    if (h.hold) return &h.hold->gameObject();
    return nullptr;
}

// Unlike handlerAt this gives the widget itself, even one that leads to no button, which lets tap
// name what is in the way.
const UiWidget* UiSystem::targetAt(float x, float y) const {
    layOutIfStale();
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it)
        if (it->raycastTarget && it->rect.contains(x, y)) return &*it;
    return nullptr;
}

// Goes through the same pointer calls as a finger, after checks that turn each likely obstacle
// into its own message. An empty string means the click went through.
std::string UiSystem::tap(const GameObject& object) {
    // The tap's own pointer id, apart from the mouse (0), fingers and the console's pointer.
    constexpr int kTapPointer = 1001;
    const std::string path = object.path();
    Button* button = object.getComponent<Button>();
    if (!button) return path + " has no Button";
    refresh();
    const UiWidget* w = widgetOf(object);
    if (!w) return path + " is not shown";
    // Aims at the middle of the part that is on the screen: a button from x = -100 to 100 is
    // tapped at x = 50, not at 0 on the edge.
    const float x0 = std::max(w->rect.x, 0.0f), y0 = std::max(w->rect.y, 0.0f);
    const float x1 = std::min(w->rect.x + w->rect.w, float(settings_.screenWidth));
    const float y1 = std::min(w->rect.y + w->rect.h, float(settings_.screenHeight));
    if (x1 <= x0 || y1 <= y0) return path + " is off the screen";
    const float x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    const std::string at = " (tap at " + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
    if (const UiWidget* top = targetAt(x, y)) {
        bool own = false;
        // A widget of the button itself or of anything below it in the hierarchy is not a cover.
        for (const GameObject* o = top->object.get(); o && !own; o = o->parent()) own = o == &object;
        if (!own) return path + " is covered by " + top->path + at;
    }
    if (!button->interactable) return path + " is not interactable";
    pointerDown(x, y, kTapPointer);
    Button* clicked = pointerUp(x, y, kTapPointer);
    if (clicked != button) return path + " refused the click" + at;
    return "";
}

// Works in three steps: collect what the pointers are over, write the flags, then run the events.
// It needs a fresh layout whenever pointers are down.
void UiSystem::updatePointerStates() {
    // Who is pressed and held now, from where the pointers are over the current layout.
    std::vector<Button*> pressed;
    std::vector<UiHoldButton*> held;
    for (auto& [id, p] : pointers_) {
        Button* b = p.button.get();
        // Dropping the link ends the press for good: enabling the button again under the same
        // finger does not resume it.
        if (b && (!b->interactable || !b->isActiveAndEnabled())) {
            b->pressed = false;
            p.button.reset();
            b = nullptr;
        }
        const Handler over = handlerAt(p.x, p.y);
        // Sliding off clears the pressed look but keeps p.button, so sliding back presses it
        // again. A hold button is not tied to the pointer this way and simply follows what lies
        // under it.
        if (b && over.button == b) pressed.push_back(b);
        p.hold = over.hold;
        if (over.hold && over.hold->isActiveAndEnabled()) held.push_back(over.hold);
    }
    // A separate pass, because two fingers may have pressed the same button: it stays pressed
    // while either is over it, whichever comes last in the map.
    for (auto& [id, p] : pointers_)
        if (Button* b = p.button.get()) b->pressed = std::count(pressed.begin(), pressed.end(), b) > 0;

    std::vector<UiHoldButton*> letGo, grabbed;
    // Held before and not now. A button destroyed in the meantime has a null reference and is left
    // out.
    for (const Ref<UiHoldButton>& r : held_)
        if (UiHoldButton* h = r.get(); h && std::count(held.begin(), held.end(), h) == 0) letGo.push_back(h);
    for (UiHoldButton* h : held) {
        const bool was =
            std::any_of(held_.begin(), held_.end(), [h](const Ref<UiHoldButton>& r) { return r.get() == h; });
        // Two fingers landing on one button put it in held twice; the count keeps onDown from
        // running twice.
        if (!was && std::count(grabbed.begin(), grabbed.end(), h) == 0) grabbed.push_back(h);
    }
    held_.clear();
    for (UiHoldButton* h : held)
        if (std::none_of(held_.begin(), held_.end(),
                         [h](const Ref<UiHoldButton>& r) { return r.get() == h; }))
            held_.emplace_back(h);
    // States first, then the calls: a call may change the scene.
    for (UiHoldButton* h : letGo) h->held = false;
    for (UiHoldButton* h : grabbed) h->held = true;
    // References replace the raw pointers here because an event may destroy a button whose turn is
    // still to come. Releases run before grabs, so a thumb sliding from one control to the next
    // lets go of the first before it presses the second.
    std::vector<Ref<UiHoldButton>> up(letGo.begin(), letGo.end()), down(grabbed.begin(), grabbed.end());
    for (const Ref<UiHoldButton>& r : up)
        if (UiHoldButton* h = r.get()) h->onUp.invoke();
    for (const Ref<UiHoldButton>& r : down)
        if (UiHoldButton* h = r.get()) h->onDown.invoke();
}

void UiSystem::pointerDown(float x, float y, int id) {
    const Input::Hearing heard = engine_.input().hear(
        InputEvent::pointer(InputEvent::Kind::UiPointer, id, InputEvent::Phase::Down, {x, y}));
    // The hit test must see the scene as it is now, not as it was last laid out.
    refresh();
    if (auto it = pointers_.find(id); it != pointers_.end()) {
        // A second down without an up (a lost event): the first press ends without a click.
        if (Button* b = it->second.button.get()) b->pressed = false;
        pointers_.erase(it);
    }
    Pointer p;
    p.x = x, p.y = y;
    const Handler h = handlerAt(x, y);
    // The pointer is stored below even when it hit no usable button, since it may still slide onto
    // a hold button.
    if (h.button && h.button->interactable) p.button = h.button;
    pointers_[id] = p;
    updatePointerStates();
}

void UiSystem::pointerMove(float x, float y, int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;  // hovering does nothing (and is no event)
    const Input::Hearing heard = engine_.input().hear(
        InputEvent::pointer(InputEvent::Kind::UiPointer, id, InputEvent::Phase::Move, {x, y}));
    refresh();
    // The iterator is still valid, as refresh does not touch pointers_.
    it->second.x = x, it->second.y = y;
    updatePointerStates();
}

Button* UiSystem::pointerUp(float x, float y, int id) {
    const Input::Hearing heard = engine_.input().hear(
        InputEvent::pointer(InputEvent::Kind::UiPointer, id, InputEvent::Phase::Up, {x, y}));
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return nullptr;
    refresh();
    Button* b = it->second.button.get();
    const Handler over = handlerAt(x, y);
    // Removed before the update, so that this finger no longer holds anything; a hold button it
    // was on gets its onUp before the click below.
    pointers_.erase(it);
    // The update no longer reaches this button through the removed pointer. If another finger
    // still presses it, the update sets the flag again.
    if (b) b->pressed = false;
    updatePointerStates();
    // A click needs the release over the same button that took the press, and click itself may
    // still decline it.
    if (b && over.button == b && b->click()) return b;
    return nullptr;
}

void UiSystem::releaseAllPointers() {
    const Input::Hearing heard = engine_.input().hear(InputEvent::only(InputEvent::Kind::UiReleaseAll));
    for (auto& [id, p] : pointers_)
        if (Button* b = p.button.get()) b->pressed = false;
    pointers_.clear();
    // With no pointers left, this lets go of the held buttons and runs their onUp; no button is
    // clicked.
    updatePointerStates();
}

bool UiSystem::isHeld(const Button& button) const {
    // The flag is rewritten by pointer updates, so a button disabled since the last one needs the
    // second test.
    return button.pressed && button.isActiveAndEnabled();
}

bool UiSystem::isHeld(const UiHoldButton& button) const {
    return button.isHeld();
}

void UiSystem::draw(Engine&) {
    // Without pointers or held buttons the work stops here, and the next query lays the UI out.
    stale_ = true;
    if (pointers_.empty() && held_.empty()) return;
    refresh();
    // Objects may have moved, hidden or changed state since the last pointer event.
    updatePointerStates();
    // Laid out again because the update may have changed pressed looks, and the events it ran may
    // have changed the scene.
    refresh();
}

}  // namespace binrun
