#pragma once
// Draws the UI layer's widgets with Dear ImGui's draw lists (its font atlas and batching, none of its
// windows) over the world, at the screen rectangles the UI layer laid out. Text is DejaVu Sans,
// regular and bold, rasterised at a few sizes so that it stays sharp at any scale. Sprites
// are read from assets/sprites on first use; a missing one is logged once and drawn as a plain panel.
// Also draws the debug overlay (frame times) when asked. Needs the current GL context for its life;
// one painter per process (it owns ImGui's context).

#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/desktop/imgui_gl_drawer.h"
#include "platform/backend/desktop/ui_draw_item.h"

struct ImFont;
struct ImFontAtlas;
struct ImDrawList;
struct ImVec2;

namespace binrun {

class UiPainter;

struct UiPainterCreate {
    std::unique_ptr<UiPainter> painter;
    std::string error;
};

class UiPainter {
  public:
    // `fontDir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf; `spritesDir` the sprite PNGs.
    static UiPainterCreate create(const std::string& fontDir, const std::string& spritesDir,
                                  std::function<void(const std::string&)> log);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Draws the widgets, then `overlayLines` (top left, small) when not empty, into the current
    // framebuffer of `width` x `height` pixels.
    void paint(const std::vector<UiDrawItem>& items, const std::vector<std::string>& overlayLines, int width,
               int height);

    // After the next paint, the sprites it did not draw are let go (a new scene has come in: the
    // last one's pictures would otherwise stay in memory for good). One drawn again later is read
    // again from its file. One that paint draws at less than half its copy is read again at the
    // size it is drawn (rather than given mipmaps).
    void releaseSpritesNotInNextPaint() { releaseAfterPaint_ = true; }
    std::size_t spritesHeld() const;  // sprite textures in memory now
    // Texels the copy of a sprite holds now, mipmaps included (0: none held); for tests.
    std::size_t spriteTexels(const std::string& name) const;
    // The sizes of a face the font atlas holds now: a size is added before the first picture whose
    // text needs it, and a large one a new scene's first picture does not draw is let go.
    std::vector<float> fontSizes(bool bold) const;
    // The glyphs a face holds at a size (0: not held); a large size holds the kinds of characters
    // drawn at it so far (digits and their signs, capitals, small letters, the rest of ASCII).
    int fontGlyphs(bool bold, float size) const;

  private:
    UiPainter() = default;
    struct Sprite;
    // The sprite's texture for a rect of `width` x `height` screen pixels (0: missing, drawn as a
    // plain panel); reads the file the first time, or again when it is drawn larger than its copy.
    GLuint sprite(const std::string& name, float width, float height, bool whole);
    ImFont* fontFor(bool bold, float pixels, const std::string& text) const;
    // Adds the size (and kinds of characters) text of `pixels` is drawn from to the sizes wanted.
    void wantFont(bool bold, float pixels, const std::string& text);
    // The sizes the text of a picture needs, wanted before it is drawn; after a new scene has come
    // in, the large sizes its first picture does not draw are let go.
    void wantFonts(const std::vector<UiDrawItem>& items, bool newScene);
    // Lays out the faces and sizes in `fontsWanted_` and uploads them; "" or the problem (the atlas
    // there is stays).
    std::string buildFonts();

    std::string spritesDir_;
    std::function<void(const std::string&)> log_;
    // A sprite is held at the size it is first drawn on this screen, not its file's (a 256 px icon
    // drawn at 56 px holds a twentieth of the texels), so it is drawn one texel to a pixel and stays
    // crisp. Drawn larger later (by more than a pulsing button grows), it is read again at full size.
    struct Sprite {
        GLuint id = 0;
        float width = 1, height = 1;  // the file's size
        float scale = 1;              // of the copy held, to the file's size (at most 1)
        int texelsWide = 0, texelsHigh = 0;
        // Left, top, right, bottom in sprite pixels (assets/sprites/sprites.json): these edges keep
        // their shape and only the middle stretches. All 0: the whole picture stretches.
        float border[4] = {0, 0, 0, 0};
        float borderUv[4] = {0, 0, 0, 0};  // where the border ends in the copy, of its width or height
        bool whole = true;                 // the copy is the whole picture, not its middle squeezed
        std::uint64_t paintedIn = 0;       // the last paint that drew it
        bool hasMipmaps = false;           // made the first time it is drawn below half its copy's size
        bool mipmapped = false;            // read through its mipmaps (else bilinearly from its copy)
    };
    // How large a rect draws the sprite, to its file's size: for a sliced sprite, the scale of its
    // border (the middle only stretches).
    static float drawnScale(const Sprite& sprite, float width, float height);
    // Reads the file and uploads a copy at `scale` of its size (at most 1), or with kDrawnSize at the
    // size a rect of `width` x `height` draws it; with `mipmaps`, the copy's mipmaps too. False if it
    // cannot be read (logged; a copy there is stays). A sliced sprite not drawn `whole` has the middle
    // of its copy squeezed to a few texels.
    static constexpr float kDrawnSize = 0;
    bool upload(const std::string& name, Sprite& sprite, float width, float height, float scale, bool whole,
                bool mipmaps = false);
    // A sprite drawn at half its copy's size or more is read bilinearly from the copy: in BGRA with
    // no mipmaps in use, llvmpipe draws its quads on its fast rectangle path. One drawn smaller reads
    // mipmaps (uploaded with its copy then), so that it does not shimmer.
    void setFilter(Sprite& sprite, float drawn);
    // Draws a sprite with a border as nine pieces (corners kept, edges and middle stretched).
    bool sliced(const std::string& name) const;
    static void drawSliced(ImDrawList* dl, const Sprite& s, const ImVec2& p0, const ImVec2& p1,
                           unsigned color);
    std::map<std::string, Sprite> sprites_;  // id 0: missing (logged once)
    std::uint64_t paints_ = 0;
    bool releaseAfterPaint_ = false;
    struct HeldFont {
        float size = 0;
        ImFont* font = nullptr;
        unsigned kinds = 0;  // of characters it holds
    };
    std::vector<HeldFont> regular_, bold_;  // by rasterised size
    std::string fontDir_;
    // (bold, size) the atlas holds or is to hold, and the kinds of characters wanted at it.
    std::map<std::pair<bool, float>, unsigned> fontsWanted_;
    bool fontsStale_ = false, fontGrowthFailed_ = false;
    // The fonts' atlas belongs to the painter, not to the UI context: it is uploaded as one channel of
    // coverage (read as white with that alpha) and its pixels are dropped once uploaded. ImGui's own
    // upload would keep a four-channel copy on both sides of GL, some 150 MiB at these sizes.
    std::unique_ptr<ImFontAtlas> fonts_;
    GLuint fontTexture_ = 0;
    ImGuiGlDrawer drawer_;
    bool bgra_ = false;          // sprites are uploaded in BGRA order
    bool contextUp_ = false;     // what a failed start leaves to undo
    nlohmann::json spriteInfo_;  // sprites.json: each sprite's size and border
};

}  // namespace binrun
