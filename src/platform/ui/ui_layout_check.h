#pragma once
// UiLayoutCheck: can a finger play this screen? Checks the widgets shown now, at the UI's screen size:
// - every interactable button lies inside the safe area of the screen;
// - every one is at least `minMillimetres` across both ways;
// - no other raycast target lies over any part of it (its own labels and icons aside);
// - every touch control (UiHoldButton) keeps `controlGapMillimetres` from every other button.
// A raycast target that covers the whole screen is a modal backdrop: what lies under it is out of
// reach on purpose (a panel over a panel) and is not checked.
//
// Millimetres become pixels as on a phone: the screen's short side is taken as the 1080 pixels of a
// 400 dpi phone, so 9 mm is 141.7 px at 1080 and 13.1 % of the short side at any size (94.5 px at
// 720). With the game's canvases following the height (1 reference unit = screen height / 720 px in
// landscape), that is 94.5 reference units at every landscape size.

#include <string>
#include <vector>

namespace binrun {

class UiSystem;

struct TouchRules {
    float minMillimetres = 9;
    float controlGapMillimetres = 2;
    float dpi = 400;
    float phoneShortSide = 1080;  // pixels of the 400 dpi phone's short side

    // Pixels per millimetre on a screen with that short side.
    float pixelsPerMillimetre(float shortSide) const { return dpi / 25.4f * shortSide / phoneShortSide; }
};

class UiLayoutCheck {
  public:
    explicit UiLayoutCheck(TouchRules rules = {}) : rules_(rules) {}

    // One line per fault, naming the widget, the screen size and what is wrong; empty when all is well.
    std::vector<std::string> check(UiSystem& ui) const;

  private:
    TouchRules rules_;
};

}  // namespace binrun
