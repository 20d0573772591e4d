// The UI painter through SDL's offscreen driver (Mesa's llvmpipe): the sprites a new scene does not
// draw are let go, and one let go is read again, looking the same, when it is drawn later; a sprite
// keeps its colours at every size it is drawn (large ones on llvmpipe's fast path, small ones through
// their mipmaps); a sprite is held at the size it is drawn, at full size once drawn larger, and read
// again smaller when a new scene draws it small; the
// font atlas gains the larger sizes, with the kinds of characters drawn at them, before larger text is
// drawn, and a new scene lets go of the large sizes its first picture does not draw. Skipped where no GLES
// 3.0 context can be made.

#include "platform/backend/desktop/ui_painter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/backend/desktop/frame_drawer.h"
#include "platform/backend/desktop/window.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/png_file.h"

namespace binrun {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

UiDrawItem spriteAt(const std::string& name, float x) {
    UiDrawItem item;
    item.sprite = name;
    item.x = x;
    item.y = 20;
    item.width = 120;
    item.height = 120;
    return item;
}

class UiPainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOpen opened = DesktopWindow::openOffscreen(kWidth, kHeight);
        if (!opened.window) GTEST_SKIP() << "no GL context: " << opened.error;
        window_ = std::move(opened.window);
        ASSERT_NO_FATAL_FAILURE(freshPainter());
    }
    // A painter that has drawn nothing yet, in place of the one there is.
    void freshPainter() {
        painter_.reset();
        UiPainterCreate created = UiPainter::create(
            FrameDrawer::defaultFontDir(), std::string(BINRUN_SOURCE_DIR) + "/assets/sprites",
            [this](const std::string& line) { log_.push_back(line); });
        ASSERT_TRUE(created.painter) << created.error;
        painter_ = std::move(created.painter);
    }
    void TearDown() override {
        painter_.reset();
        window_.reset();
    }

    PixelImage paint(const std::vector<UiDrawItem>& items) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        painter_->paint(items, {}, kWidth, kHeight);
        PixelImage shot = GlRenderer::screenshot(kWidth, kHeight);
        window_->present();
        return shot;
    }

    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<UiPainter> painter_;
    std::vector<std::string> log_;
};

TEST_F(UiPainterTest, SpritesANewSceneDoesNotDrawAreLetGoAndComeBackTheSame) {
    const PixelImage menu = paint({spriteAt("coin", 20), spriteAt("star", 180)});
    EXPECT_EQ(painter_->spritesHeld(), 2u);

    // The scene changes: its first picture draws the star only.
    painter_->releaseSpritesNotInNextPaint();
    paint({spriteAt("star", 180)});
    EXPECT_EQ(painter_->spritesHeld(), 1u);
    paint({spriteAt("star", 180)});
    EXPECT_EQ(painter_->spritesHeld(), 1u) << "only the paint after the scene change lets sprites go";

    // The coin comes back from its file, the same picture as before.
    const PixelImage again = paint({spriteAt("coin", 20), spriteAt("star", 180)});
    EXPECT_EQ(painter_->spritesHeld(), 2u);
    ASSERT_EQ(again.width(), menu.width());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba8 a = menu.at(x, y), b = again.at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0);
    const Rgba8 coinMiddle = again.at(80, 80);
    EXPECT_GT(coinMiddle.r + coinMiddle.g, 200) << "the coin is drawn, not left black";
    EXPECT_TRUE(log_.empty()) << log_.front();
}

// The mean colour of a picture's pixels over black, each channel 0..255.
std::array<double, 3> meanOverBlack(const PixelImage& image, int x0, int y0, int w, int h) {
    std::array<double, 3> sum{0, 0, 0};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgba8 p = image.at(x, y);
            const double a = p.a / 255.0;
            sum[0] += p.r * a, sum[1] += p.g * a, sum[2] += p.b * a;
        }
    for (double& c : sum) c /= static_cast<double>(w) * h;
    return sum;
}

TEST_F(UiPainterTest, SpritesKeepTheirColoursAtEverySize) {
    const PngRead png = readPng(std::string(BINRUN_SOURCE_DIR) + "/assets/sprites/brake.png");
    ASSERT_TRUE(png.ok()) << png.error;
    const std::array<double, 3> file = meanOverBlack(png.image, 0, 0, png.image.width(), png.image.height());
    struct Case {
        float size;  // drawn square, pixels (the file is 256: 128 and up read it bilinearly, 64 its mipmaps)
        Color tint;
    };
    for (const Case& c : {Case{160, {1, 1, 1, 1}}, Case{128, {1, 0.5f, 0.25f, 1}}, Case{64, {1, 1, 1, 1}}}) {
        UiDrawItem item = spriteAt("brake", 10);
        item.width = item.height = c.size;
        item.color = c.tint;
        const PixelImage shot = paint({item});
        const int size = static_cast<int>(c.size);
        const std::array<double, 3> drawn = meanOverBlack(shot, 10, 20, size, size);
        const float tint[3] = {c.tint.r, c.tint.g, c.tint.b};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(drawn[k], file[k] * tint[k], 6.0) << "channel " << k << " at " << c.size << " px";
    }
}

// The mean difference of two pictures' colours over a square, each channel 0..255.
double meanDifference(const PixelImage& a, const PixelImage& b, int x0, int y0, int size) {
    double sum = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            const Rgba8 p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * size * size);
}

TEST_F(UiPainterTest, ASpriteIsHeldAtTheSizeItIsFirstDrawnAndAtFullSizeOnceDrawnLarger) {
    UiDrawItem item = spriteAt("brake", 10);  // a 256 px file
    item.width = item.height = 64;
    paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 64u * 64u) << "one texel to a pixel, no mipmaps";
    item.width = item.height = 69;  // a pulsing button's largest
    paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 64u * 64u);
    item.width = item.height = 28;  // below half its copy: mipmaps are made
    paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"),
              64u * 64u + 32u * 32u + 16u * 16u + 8u * 8u + 4u * 4u + 2u * 2u + 1u);

    // Drawn larger, it is read again at full size: the same picture a painter that first drew it at
    // that size draws, not its small copy blown up.
    item.width = item.height = 160;
    const PixelImage grown = paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 256u * 256u);
    ASSERT_NO_FATAL_FAILURE(freshPainter());
    const PixelImage first = paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 160u * 160u);
    EXPECT_LT(meanDifference(grown, first, 10, 20, 160), 2.0);

    // A sliced button is held at the scale its border is drawn at: 96 px tall, half its file's height.
    UiDrawItem button = spriteAt("button_green", 10);
    button.width = 300;
    button.height = 96;
    paint({button});
    EXPECT_EQ(painter_->spriteTexels("button_green"), (44u + 4u + 44u) * 96u) << "its long middle squeezed";
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(UiPainterTest, ASpriteANewSceneDrawsSmallIsReadAgainAtThatSize) {
    UiDrawItem item = spriteAt("brake", 10);  // a 256 px file
    item.width = item.height = 160;
    paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 160u * 160u);

    // The next scene's first picture draws it at a quarter of that: a copy of that size, no mipmaps,
    // the same picture a painter that only ever drew it small draws.
    painter_->releaseSpritesNotInNextPaint();
    item.width = item.height = 40;
    const PixelImage small = paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 40u * 40u);
    ASSERT_NO_FATAL_FAILURE(freshPainter());
    EXPECT_LT(meanDifference(small, paint({item}), 10, 20, 40), 1.0);

    // Within a scene a sprite drawn smaller keeps its copy and reads it through mipmaps.
    item.width = item.height = 16;
    paint({item});
    EXPECT_EQ(painter_->spriteTexels("brake"), 40u * 40u + 20u * 20u + 10u * 10u + 5u * 5u + 2u * 2u + 1u);
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(UiPainterTest, ASlicedSpriteHoldsItsBorderAndAFewTexelsOfItsMiddle) {
    UiDrawItem panel = spriteAt("panel", 10);  // 512 px, a 96 px border all round
    panel.width = 300;
    panel.height = 160;  // its border drawn at 160 / 512
    const PixelImage squeezed = paint({panel});
    EXPECT_EQ(painter_->spriteTexels("panel"), 64u * 64u) << "30 texels of border each side, 4 of middle";

    // Drawn with a fill it is drawn whole: it is read again as it is, and drawn in nine pieces from
    // that it looks as it did from its squeezed copy.
    UiDrawItem filled = panel;
    filled.fillMethod = 1;
    filled.fillAmount = 1.0f;
    paint({filled});
    EXPECT_GE(painter_->spriteTexels("panel"), 512u * 512u);
    const PixelImage whole = paint({panel});
    EXPECT_LT(meanDifference(squeezed, whole, 10, 20, 160), 2.0);
    EXPECT_LT(meanDifference(squeezed, whole, 150, 20, 160), 2.0);
    EXPECT_TRUE(log_.empty()) << log_.front();
}

UiDrawItem textOf(const std::string& text, float pixels) {
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Text;
    item.text = text;
    item.fontPixels = pixels;
    item.width = kWidth;
    item.height = kHeight;
    return item;
}

int litPixels(const PixelImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) lit += image.at(x, y).r > 128;
    return lit;
}

TEST_F(UiPainterTest, TheFontAtlasGainsALargerSizeOfAFaceWhenTextFirstNeedsIt) {
    const std::vector<float> first = painter_->fontSizes(false);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(first.back(), 48.0f) << "the atlas starts with the text sizes only";
    // The text sizes hold all of Latin-1 that DejaVu draws (the build's copy of the fonts is cut to
    // it): 95 ASCII, 96 from U+00A0 on, and ImGui's tab.
    for (const bool bold : {false, true})
        for (const float size : first) EXPECT_EQ(painter_->fontGlyphs(bold, size), 95 + 96 + 1) << size;
    const PixelImage small = paint({textOf("BI", 40)});
    EXPECT_EQ(painter_->fontSizes(false), first);
    EXPECT_GT(litPixels(small), 200);

    // Larger text is drawn from its own size from its first picture on: the size is added before.
    const PixelImage sharp = paint({textOf("BI", 180)});
    EXPECT_EQ(painter_->fontSizes(false).back(), 192.0f);
    EXPECT_EQ(painter_->fontSizes(true), first) << "the bold face gains nothing from regular text";
    EXPECT_GT(litPixels(sharp), 10 * litPixels(small)) << "180 px text covers about 20 times 40 px text";
    EXPECT_EQ(paint({textOf("BI", 180)}).pixels(), sharp.pixels()) << "the second picture is the same";
    // The sizes there were are still there after the atlas is laid out again.
    const PixelImage smallAgain = paint({textOf("BI", 40)});
    EXPECT_EQ(litPixels(smallAgain), litPixels(small));

    // A large size holds only the kinds of characters drawn at it: the capitals and the space here;
    // a countdown's digits come in as one kind, all of them at once.
    EXPECT_EQ(painter_->fontGlyphs(false, 192.0f), 28) << "26 capitals, the space and ImGui's tab";
    const PixelImage countdown = paint({textOf("174", 180)});
    EXPECT_EQ(painter_->fontGlyphs(false, 192.0f), 28 + 18) << "$ % + , - . / 0-9 :";
    EXPECT_GT(litPixels(countdown), 10 * litPixels(small));
    paint({textOf("173", 180)});
    EXPECT_EQ(painter_->fontGlyphs(false, 192.0f), 28 + 18);
    EXPECT_EQ(painter_->fontSizes(false).back(), 192.0f);

    // A new scene whose first picture draws no large text lets the large sizes go (the menu's
    // title is not held through a run); text that is still transparent keeps its size.
    UiDrawItem fadingIn = textOf("GO", 130);
    fadingIn.bold = true;
    fadingIn.color.a = 0;
    painter_->releaseSpritesNotInNextPaint();
    paint({textOf("BI", 40), fadingIn});
    EXPECT_EQ(painter_->fontSizes(false), first);
    EXPECT_EQ(painter_->fontSizes(true).back(), 144.0f);
    EXPECT_EQ(painter_->fontGlyphs(true, 144.0f), 28);
    // Drawn again later in the scene, a size comes back as it was.
    EXPECT_EQ(paint({textOf("174", 180)}).pixels(), countdown.pixels());
    EXPECT_TRUE(log_.empty()) << log_.front();
}

}  // namespace
}  // namespace binrun
