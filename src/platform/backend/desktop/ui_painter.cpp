#include "platform/backend/desktop/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/core/game_files.h"
#include "platform/render/gl/gl_texture_levels.h"
#include "platform/render/png_file.h"

namespace binrun {
namespace {

// Sizes the fonts are rasterised at: text is drawn from the nearest larger one, so it stays sharp;
// the largest serve the titles and the timer on 1080- and 1440-pixel-tall phones (pixel ratio 3).
constexpr float kFontSizes[] = {16.0f, 28.0f, 48.0f, 96.0f, 144.0f, 192.0f};
// The atlas starts with the text sizes (up to 48 px) of both faces and gains a larger size of a face
// the first time text asks for it: a title or a timer needs one or two of the six large ones, and the
// 192 px sizes alone would be half of the atlas.
constexpr float kLargestTextSize = 48.0f;

// The large sizes hold only the kinds of characters their text has used so far: a timer's digits
// are a tenth of a whole alphabet. Each kind is added whole (one rebuild, not one for each new
// digit of a countdown). The text sizes hold all of Latin-1.
constexpr unsigned kDigits = 1, kCapitals = 2, kSmallLetters = 4, kAllAscii = 8, kEveryKind = 15;

unsigned kindsOf(const std::string& text) {
    unsigned kinds = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') continue;
        if ((c >= '0' && c <= ':') || (c >= '+' && c <= '/') || c == '$' || c == '%')
            kinds |= kDigits;
        else if (c >= 'A' && c <= 'Z')
            kinds |= kCapitals;
        else if (c >= 'a' && c <= 'z')
            kinds |= kSmallLetters;
        else
            kinds |= kAllAscii;  // other signs; a letter beyond ASCII is drawn as its '?'
    }
    return kinds;
}

// The size text of `pixels` is drawn from, and the kinds of its characters that size must hold.
struct FontNeed {
    float size;
    unsigned kinds;
};
FontNeed fontNeed(float pixels, const std::string& text) {
    const float* wanted = std::find_if(std::begin(kFontSizes), std::end(kFontSizes),
                                       [&](float size) { return size >= pixels * 0.95f; });
    const float size = wanted == std::end(kFontSizes) ? kFontSizes[std::size(kFontSizes) - 1] : *wanted;
    return {size, size > kLargestTextSize ? kindsOf(text) : kEveryKind};
}

// The glyph ranges (pairs, 0-terminated) of a large size holding `kinds`.
std::vector<ImWchar> rangesOf(unsigned kinds) {
    if (kinds & kAllAscii) return {0x20, 0x7E, 0};
    std::vector<ImWchar> ranges = {0x20, 0x20};  // the space, in every size
    if (kinds & kDigits) ranges.insert(ranges.end(), {0x24, 0x25, 0x2B, 0x3A});
    if (kinds & kCapitals) ranges.insert(ranges.end(), {0x41, 0x5A});
    if (kinds & kSmallLetters) ranges.insert(ranges.end(), {0x61, 0x7A});
    ranges.push_back(0);
    return ranges;
}

// GL_BGRA_EXT (GL_EXT_texture_format_BGRA8888): llvmpipe's own pixel order.
constexpr GLenum kBgra = 0x80E1;

ImU32 toImColor(const Color& c, float alphaScale = 1.0f) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a * alphaScale));
}

// A pie from the top, clockwise over `fill` of a turn, covering the rect [p0, p1]: the radial fill.
void radialFan(ImDrawList* dl, ImVec2 p0, ImVec2 p1, float fill, ImVec2 uv0, ImVec2 uv1, ImU32 color) {
    const int steps = std::max(2, static_cast<int>(std::ceil(fill * 180.0f)));
    const ImVec2 c((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
    const float hw = (p1.x - p0.x) * 0.5f, hh = (p1.y - p0.y) * 0.5f;
    auto uvAt = [&](ImVec2 p) {
        const float u = (p.x - p0.x) / std::max(1e-3f, p1.x - p0.x),
                    v = (p.y - p0.y) / std::max(1e-3f, p1.y - p0.y);
        return ImVec2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
    };
    dl->PrimReserve(steps * 3, steps + 2);
    const ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(c, uvAt(c), color);
    for (int i = 0; i <= steps; ++i) {
        const float a = fill * 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
        const float dx = std::sin(a), dy = -std::cos(a);
        // The ray from the centre to the rect's edge.
        const float t = std::min(std::abs(dx) > 1e-5f ? hw / std::abs(dx) : FLT_MAX,
                                 std::abs(dy) > 1e-5f ? hh / std::abs(dy) : FLT_MAX);
        const ImVec2 p(c.x + dx * t, c.y + dy * t);
        dl->PrimWriteVtx(p, uvAt(p), color);
    }
    for (int i = 0; i < steps; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
}

}  // namespace

UiPainterCreate UiPainter::create(const std::string& fontDir, const std::string& spritesDir,
                                  std::function<void(const std::string&)> log) {
    std::unique_ptr<UiPainter> p(new UiPainter());
    p->spritesDir_ = spritesDir;
    // Which sprites keep their edges (buttons, panels); without the file every sprite stretches.
    if (const FileRead info = GameFiles::read(spritesDir + "/sprites.json"); info.ok())
        p->spriteInfo_ = nlohmann::json::parse(info.bytes, nullptr, false);
    p->log_ = std::move(log);
    if (const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
        p->bgra_ = std::strstr(ext, "GL_EXT_texture_format_BGRA8888") != nullptr;
    p->fontDir_ = fontDir;
    IMGUI_CHECKVERSION();
    for (float size : kFontSizes)
        if (size <= kLargestTextSize)
            p->fontsWanted_[{false, size}] = p->fontsWanted_[{true, size}] = kEveryKind;
    if (std::string error = p->buildFonts(); !error.empty()) return {nullptr, error};
    ImFontAtlas& atlas = *p->fonts_;

    ImGui::CreateContext(&atlas);
    p->contextUp_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (auto e = p->drawer_.init(); !e.empty()) return {nullptr, "cannot set up the UI drawing: " + e};
    return {std::move(p), {}};
}

std::string UiPainter::buildFonts() {
    // The fonts come through the game's file layer, like every other file the game reads; they are
    // needed only while the atlas is built.
    std::vector<std::string> fontBytes;
    for (const char* file : {"/DejaVuSans.ttf", "/DejaVuSans-Bold.ttf"}) {
        FileRead font = GameFiles::read(fontDir_ + file);
        if (!font.ok()) return "cannot read the font: " + font.error;
        fontBytes.push_back(std::move(font.bytes));
    }
    // A new atlas, put in place only once it is built: a failure keeps the one there is.
    auto built = std::make_unique<ImFontAtlas>();
    ImFontAtlas& atlas = *built;
    std::vector<HeldFont> regular, bold;
    atlas.Flags |=
        ImFontAtlasFlags_NoPowerOfTwoHeight;  // as tall as the glyphs need, not the next power of 2
    ImFontConfig config;
    config.OversampleH = 1;  // big sizes need no oversampling, and the atlas stays small
    config.OversampleV = 1;
    config.FontDataOwnedByAtlas = false;
    // Titles and the timer (the large sizes) are plain ASCII, and only the kinds of characters drawn
    // at them; the Latin-1 letters (accents, signs) are rasterised at the text sizes only, where they
    // cost little. The atlas reads the ranges when it is built.
    std::vector<std::vector<ImWchar>> ranges;
    ranges.reserve(fontsWanted_.size());
    auto font = [&](size_t which, float size, unsigned kinds) {
        std::string& bytes = fontBytes[which];
        const ImWchar* glyphs = nullptr;
        if (size > kLargestTextSize) glyphs = ranges.emplace_back(rangesOf(kinds)).data();
        ImFont* added =
            atlas.AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), size, &config, glyphs);
        // The atlas copies a font it does not own for every size (twelve copies of ~0.7 MiB): point
        // each size back at the one copy read above.
        if (added && !atlas.ConfigData.empty()) {
            ImFontConfig& added_config = atlas.ConfigData.back();
            if (added_config.FontData != bytes.data()) ImGui::MemFree(added_config.FontData);
            added_config.FontData = bytes.data();
            added_config.FontDataOwnedByAtlas = false;
        }
        return added;
    };
    for (const auto& [face, kinds] : fontsWanted_) {  // by face, then by size
        const auto& [isBold, size] = face;
        ImFont* added = font(isBold ? 1 : 0, size, kinds);
        if (!added) return "the DejaVu fonts in " + fontDir_ + " are not fonts ImGui can read";
        (isBold ? bold : regular).push_back({size, added, size > kLargestTextSize ? kinds : kEveryKind});
    }
    unsigned char* coverage = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
    if (!coverage) return "cannot lay out the fonts' atlas";
    if (!fontTexture_) glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    // The glyphs are laid out and uploaded: the pixels, the sizes' settings and the font files go.
    atlas.ClearTexData();
    atlas.ClearInputData();
    if (contextUp_) ImGui::GetIO().Fonts = &atlas;
    fonts_ = std::move(built);
    regular_ = std::move(regular);
    bold_ = std::move(bold);
    return {};
}

std::vector<float> UiPainter::fontSizes(bool bold) const {
    std::vector<float> sizes;
    for (const HeldFont& font : bold ? bold_ : regular_) sizes.push_back(font.size);
    return sizes;
}

int UiPainter::fontGlyphs(bool bold, float size) const {
    for (const HeldFont& font : bold ? bold_ : regular_)
        if (font.size == size) return font.font->Glyphs.Size;
    return 0;
}

UiPainter::~UiPainter() {
    for (auto& [name, s] : sprites_)
        if (s.id) glDeleteTextures(1, &s.id);
    if (contextUp_) ImGui::DestroyContext();
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

void UiPainter::wantFont(bool bold, float pixels, const std::string& text) {
    const FontNeed need = fontNeed(pixels, text);
    if (fontGrowthFailed_ || !need.kinds) return;
    auto [entry, added] = fontsWanted_.try_emplace({bold, need.size}, 0u);
    if (added || (entry->second | need.kinds) != entry->second) {
        entry->second |= need.kinds;
        fontsStale_ = true;
    }
}

void UiPainter::wantFonts(const std::vector<UiDrawItem>& items, bool newScene) {
    // A new scene keeps only the large sizes its first picture draws (like its sprites): the menu's
    // title size is not held through a whole run.
    const bool shrink = newScene && !fontGrowthFailed_;
    if (shrink)
        std::erase_if(fontsWanted_, [](const auto& entry) { return entry.first.second > kLargestTextSize; });
    // Text that is still transparent counts too: it is about to fade in.
    for (const UiDrawItem& item : items)
        if (item.kind != UiDrawItem::Kind::Image && !item.text.empty())
            wantFont(item.bold, std::max(1.0f, item.fontPixels), item.text);
    if (shrink) {
        std::map<std::pair<bool, float>, unsigned> held;
        for (const bool bold : {false, true})
            for (const HeldFont& font : bold ? bold_ : regular_) held[{bold, font.size}] = font.kinds;
        fontsStale_ = held != fontsWanted_;
    }
}

ImFont* UiPainter::fontFor(bool bold, float pixels, const std::string& text) const {
    // The sizes a picture draws were added before it is drawn (wantFonts); one still missing (the
    // atlas could not grow) is drawn from the nearest size that has its characters.
    const unsigned needs = fontNeed(pixels, text).kinds;
    const auto& fonts = bold ? bold_ : regular_;
    const HeldFont* best = nullptr;
    for (const HeldFont& font : fonts) {
        if ((font.kinds & needs) != needs) continue;
        best = &font;
        if (font.size >= pixels * 0.95f) break;
    }
    return best ? best->font : fonts.back().font;
}

bool UiPainter::sliced(const std::string& name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    const float* b = it->second.border;
    return b[0] + b[1] + b[2] + b[3] > 0;
}

void UiPainter::drawSliced(ImDrawList* dl, const Sprite& s, const ImVec2& p0, const ImVec2& p1,
                           unsigned color) {
    // The border is drawn at the scale that fits the sprite's height to the rect's, and no larger
    // than the rect leaves room for.
    const float k = drawnScale(s, p1.x - p0.x, p1.y - p0.y);
    const float xs[4] = {p0.x, p0.x + s.border[0] * k, p1.x - s.border[2] * k, p1.x};
    const float ys[4] = {p0.y, p0.y + s.border[1] * k, p1.y - s.border[3] * k, p1.y};
    const float us[4] = {0, s.borderUv[0], 1 - s.borderUv[2], 1};
    const float vs[4] = {0, s.borderUv[1], 1 - s.borderUv[3], 1};
    const auto tex = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(s.id));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            dl->AddImage(tex, ImVec2(xs[col], ys[row]), ImVec2(xs[col + 1], ys[row + 1]),
                         ImVec2(us[col], vs[row]), ImVec2(us[col + 1], vs[row + 1]), color);
        }
}

float UiPainter::drawnScale(const Sprite& s, float width, float height) {
    if (s.border[0] + s.border[1] + s.border[2] + s.border[3] > 0) {
        float k = height / s.height;
        if (s.border[0] + s.border[2] > 0) k = std::min(k, width / (s.border[0] + s.border[2]));
        if (s.border[1] + s.border[3] > 0) k = std::min(k, height / (s.border[1] + s.border[3]));
        return k;
    }
    return std::max(width / s.width, height / s.height);
}

namespace {

// The picture with its middle columns (`across`) or rows squeezed to `keep`, averaged: the middle
// of a sliced sprite only stretches, so a few of its texels draw it the same.
PixelImage squeezeMiddle(const PixelImage& image, int first, int last, int keep, bool across) {
    const int length = across ? image.width() : image.height();
    const int middle = last - first;
    if (middle <= keep * 2) return image;
    const int other = across ? image.height() : image.width();
    // The middle cut out, shrunk, and put back between the two borders.
    PixelImage cut(across ? middle : other, across ? other : middle);
    for (int a = 0; a < middle; ++a)
        for (int b = 0; b < other; ++b)
            cut.set(across ? a : b, across ? b : a, across ? image.at(first + a, b) : image.at(b, first + a));
    const PixelImage squeezed = across ? cut.shrunkTo(keep, other) : cut.shrunkTo(other, keep);
    PixelImage out(across ? length - middle + keep : other, across ? other : length - middle + keep);
    for (int a = 0; a < length - middle + keep; ++a) {
        for (int b = 0; b < other; ++b) {
            Rgba8 c;
            if (a < first)
                c = across ? image.at(a, b) : image.at(b, a);
            else if (a < first + keep)
                c = across ? squeezed.at(a - first, b) : squeezed.at(b, a - first);
            else
                c = across ? image.at(a - keep + middle, b) : image.at(b, a - keep + middle);
            if (across)
                out.set(a, b, c);
            else
                out.set(b, a, c);
        }
    }
    return out;
}

}  // namespace

bool UiPainter::upload(const std::string& name, Sprite& s, float width, float height, float scale, bool whole,
                       bool mipmaps) {
    PngRead read = readPng(spritesDir_ + "/" + name + ".png");
    if (!read.ok() || read.image.empty()) {
        if (log_)
            log_("sprite \"" + name + "\": " + (read.ok() ? "the picture is empty" : read.error) +
                 "; drawn as a plain panel");
        return false;
    }
    s.width = static_cast<float>(read.image.width());
    s.height = static_cast<float>(read.image.height());
    if (scale == kDrawnSize) scale = std::min(1.0f, drawnScale(s, width, height));
    // The copy is a whole number of texels: a little over the drawn size rather than under.
    const int wide = std::clamp(static_cast<int>(std::ceil(s.width * scale - 0.05f)), 1, read.image.width());
    const int high =
        std::clamp(static_cast<int>(std::ceil(s.height * scale - 0.05f)), 1, read.image.height());
    PixelImage copy = wide == read.image.width() && high == read.image.height()
                          ? std::move(read.image)
                          : read.image.shrunkTo(wide, high);
    // Where the border ends in the copy, in texels: left, top, right, bottom.
    float edge[4];
    for (int k = 0; k < 4; ++k)
        edge[k] = std::round(s.border[k] * static_cast<float>(k % 2 == 0 ? wide : high) /
                             (k % 2 == 0 ? s.width : s.height));
    s.whole = whole || !(s.border[0] + s.border[1] + s.border[2] + s.border[3] > 0);
    if (!s.whole) {
        // Drawn in nine pieces: a sliced sprite's middle only stretches, a few texels of it do.
        constexpr int kMiddle = 4;
        copy =
            squeezeMiddle(copy, static_cast<int>(edge[0]), wide - static_cast<int>(edge[2]), kMiddle, true);
        copy =
            squeezeMiddle(copy, static_cast<int>(edge[1]), high - static_cast<int>(edge[3]), kMiddle, false);
    }
    for (int k = 0; k < 4; ++k)
        s.borderUv[k] = edge[k] / static_cast<float>(k % 2 == 0 ? copy.width() : copy.height());
    s.scale = scale;
    s.texelsWide = copy.width();
    s.texelsHigh = copy.height();
    if (!s.id) glGenTextures(1, &s.id);
    glBindTexture(GL_TEXTURE_2D, s.id);
    // In llvmpipe's own pixel order where the driver takes it (see setFilter).
    std::vector<unsigned char>& pixels = copy.pixels();
    if (bgra_)
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    // Only the copy's own level until the sprite is drawn below half of it.
    uploadTextureLevels(copy, bgra_ ? kBgra : GL_RGBA8, bgra_ ? kBgra : GL_RGBA, mipmaps);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.hasMipmaps = mipmaps;
    s.mipmapped = false;
    return true;
}

void UiPainter::setFilter(Sprite& s, float drawn) {
    const bool mipmapped = drawn < 0.5f * s.scale;
    if (mipmapped == s.mipmapped) return;
    s.mipmapped = mipmapped;
    glBindTexture(GL_TEXTURE_2D, s.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

GLuint UiPainter::sprite(const std::string& name, float width, float height, bool whole) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        Sprite s;
        if (spriteInfo_.is_object() && spriteInfo_.contains(name)) {
            const nlohmann::json& border = spriteInfo_[name].value("border", nlohmann::json());
            if (border.is_array() && border.size() == 4)
                for (size_t k = 0; k < 4; ++k)
                    if (border[k].is_number()) s.border[k] = std::max(0.0f, border[k].get<float>());
        }
        upload(name, s, width, height, kDrawnSize, whole);
        it = sprites_.emplace(name, s).first;
    }
    Sprite& s = it->second;
    const bool firstDrawOfScene = releaseAfterPaint_ && s.paintedIn != paints_;
    s.paintedIn = paints_;
    if (!s.id) return 0;
    const float drawn = drawnScale(s, width, height);
    // A button that pulses grows by a tenth: that is drawn from the copy it has.
    // Drawn whole (a fill), a sliced sprite squeezed for its nine pieces is read again as it is.
    if (whole && !s.whole)
        upload(name, s, width, height, 1.0f, true);
    else if (drawn > s.scale * 1.12f && s.scale < 1.0f)
        upload(name, s, width, height, 1.0f, s.whole);
    // The last scene drew it large (the shop's truck), this one small (the HUD's): its first picture
    // reads it again at the new size rather than keep the large copy and add mipmaps to it.
    else if (firstDrawOfScene && drawn < 0.5f * s.scale)
        upload(name, s, width, height, kDrawnSize, whole);
    // Drawn below half its copy within a scene (a shrinking picture): the same copy again, with its
    // mipmaps. Should the file have gone, the copy is read through its one level, not read again.
    if (drawn < 0.5f * s.scale && !s.hasMipmaps && !upload(name, s, width, height, s.scale, s.whole, true))
        s.hasMipmaps = true;
    setFilter(s, drawn);
    return s.id;
}

std::size_t UiPainter::spriteTexels(const std::string& name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end() || !it->second.id) return 0;
    const Sprite& s = it->second;
    std::size_t texels = 0;
    for (int w = s.texelsWide, h = s.texelsHigh;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        texels += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (!s.hasMipmaps || (w == 1 && h == 1)) break;
    }
    return texels;
}

std::size_t UiPainter::spritesHeld() const {
    return static_cast<std::size_t>(std::count_if(sprites_.begin(), sprites_.end(),
                                                  [](const auto& entry) { return entry.second.id != 0; }));
}

void UiPainter::paint(const std::vector<UiDrawItem>& items, const std::vector<std::string>& overlayLines,
                      int width, int height) {
    ++paints_;
    wantFonts(items, releaseAfterPaint_);
    if (fontsStale_) {
        // Before the picture is drawn the atlas is laid out again, with the sizes its text needs.
        fontsStale_ = false;
        if (std::string error = buildFonts(); !error.empty()) {
            if (log_) log_("the UI's larger text sizes: " + error + "; drawn from the nearest there is");
            fontGrowthFailed_ = true;  // asked once, not every frame
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();

    for (const UiDrawItem& item : items) {
        const ImVec2 p0(item.x, item.y);
        const ImVec2 p1(item.x + item.width, item.y + item.height);
        if (item.color.a <= 0.0f) continue;
        if (item.kind == UiDrawItem::Kind::Image) {
            const float fill = item.fillMethod == 0 ? 1.0f : std::clamp(item.fillAmount, 0.0f, 1.0f);
            if (fill <= 0.0f) continue;
            // A sliced sprite drawn with a fill is drawn whole, not in nine pieces.
            const bool whole = item.fillMethod != 0;
            const GLuint tex = item.sprite.empty() ? 0 : sprite(item.sprite, item.width, item.height, whole);
            const ImU32 col = toImColor(item.color);
            ImVec2 q1 = p1;
            ImVec2 uv1(1, 1);
            if (item.fillMethod == 1) {
                q1.x = p0.x + (p1.x - p0.x) * fill;
                uv1.x = fill;
            }
            if (item.fillMethod == 2 && fill < 1.0f) {
                if (tex) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
                radialFan(dl, p0, p1, fill, tex ? ImVec2(0, 0) : white, tex ? ImVec2(1, 1) : white, col);
                if (tex) dl->PopTextureID();
            } else if (tex && item.fillMethod == 0 && sliced(item.sprite)) {
                drawSliced(dl, sprites_.at(item.sprite), p0, q1, col);
            } else if (tex) {
                dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), p0, q1, ImVec2(0, 0),
                             uv1, col);
            } else {
                dl->AddRectFilled(p0, q1, col);
            }
            continue;
        }
        if (item.text.empty()) continue;
        const float size = std::max(1.0f, item.fontPixels);
        ImFont* font = fontFor(item.bold, size, item.text);
        const float wrap = std::max(1.0f, p1.x - p0.x);
        // Lines wrapped to the rect, each aligned on its own; the block is centred vertically.
        std::vector<std::pair<const char*, const char*>> lines;
        const char* s = item.text.c_str();
        const char* end = s + item.text.size();
        while (s < end) {
            const char* newline = std::find(s, end, '\n');
            const char* lineEnd = font->CalcWordWrapPositionA(size / font->FontSize, s, newline, wrap);
            if (lineEnd == s) lineEnd = std::min(newline, s + 1);
            lines.push_back({s, lineEnd});
            s = lineEnd;
            while (s < end && (*s == ' ' || *s == '\n')) {
                const bool nl = *s == '\n';
                ++s;
                if (nl) break;
            }
        }
        const float lineHeight = size * 1.15f;
        float y = (p0.y + p1.y) * 0.5f - lineHeight * static_cast<float>(lines.size()) * 0.5f +
                  (lineHeight - size) * 0.5f;
        const float shadow = std::max(1.0f, size * 0.06f);
        for (const auto& [a, b] : lines) {
            const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, a, b).x;
            float x = p0.x;
            if (item.alignment == 1) x = (p0.x + p1.x - w) * 0.5f;
            if (item.alignment == 2) x = p1.x - w;
            dl->AddText(font, size, ImVec2(x + shadow, y + shadow),
                        toImColor({0.05f, 0.07f, 0.1f, 1}, 0.6f * item.color.a), a, b);
            dl->AddText(font, size, ImVec2(x, y), toImColor(item.color), a, b);
            y += lineHeight;
        }
    }

    if (!overlayLines.empty()) {
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        ImFont* font = fontFor(false, 16, {});
        float y = 6;
        fg->AddRectFilled(ImVec2(4, 4), ImVec2(380, 8 + 18.0f * static_cast<float>(overlayLines.size())),
                          IM_COL32(0, 0, 0, 150), 4);
        for (const std::string& line : overlayLines) {
            fg->AddText(font, 16, ImVec2(10, y), IM_COL32(255, 255, 255, 255), line.c_str());
            y += 18;
        }
    }
    ImGui::Render();
    drawer_.draw(*ImGui::GetDrawData(), width, height);
    // The font atlas lives on the GPU from the first frame on: its CPU copies can go.
    if (io.Fonts->TexPixelsAlpha8 || io.Fonts->TexPixelsRGBA32) io.Fonts->ClearTexData();
    if (releaseAfterPaint_) {
        releaseAfterPaint_ = false;
        // GL keeps a deleted texture until the draws above that use it are done.
        for (auto it = sprites_.begin(); it != sprites_.end();) {
            if (it->second.id && it->second.paintedIn != paints_) {
                glDeleteTextures(1, &it->second.id);
                it = sprites_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace binrun
