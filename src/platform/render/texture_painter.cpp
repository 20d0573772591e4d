#include "platform/render/texture_painter.h"

#include <algorithm>
#include <cstdint>

#include <glm/vec4.hpp>

namespace binrun {
namespace {

// A fixed hash of a pixel position in [0, 1): gentle noise without any random state.
float hashNoise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000u);
}

Rgba8 shade(glm::vec3 color, float factor) {
    return toRgba8(glm::vec4(color * factor, 1.0f));
}

// Fills the picture with `color`, varied by +-`amount` of noise.
void fillNoisy(PixelImage& img, glm::vec3 color, float amount, std::uint32_t seed) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.set(x, y, shade(color, 1.0f + (hashNoise(x, y, seed) - 0.5f) * 2.0f * amount));
}

// A framed window: white frame, glass with a lighter top (sky reflection) and a centre mullion.
void paintWindow(PixelImage& img, int x0, int y0, int x1, int y1, int frame) {
    img.fillRect(x0, y0, x1, y1, toRgba8(glm::vec4(palette::windowFrame, 1)));
    const int gx0 = x0 + frame, gy0 = y0 + frame, gx1 = x1 - frame, gy1 = y1 - frame;
    for (int y = gy0; y < gy1; ++y) {
        const float t = static_cast<float>(y - gy0) / static_cast<float>(std::max(1, gy1 - gy0));
        img.fillRect(gx0, y, gx1, y + 1, shade(palette::glass, 1.25f - 0.35f * t));
    }
    const int mx = (x0 + x1) / 2;
    img.fillRect(mx - frame / 2, gy0, mx - frame / 2 + std::max(1, frame / 2), gy1,
                 toRgba8(glm::vec4(palette::windowFrame, 1)));
}

}  // namespace

PixelImage TexturePainter::facade(glm::vec3 wall, int size) {
    PixelImage img(size, size);
    fillNoisy(img, wall, 0.025f, 1);
    const int frame = std::max(1, size / 24);
    const int x0 = size * 22 / 100, x1 = size * 78 / 100;
    const int y0 = size * 24 / 100, y1 = size * 74 / 100;
    paintWindow(img, x0, y0, x1, y1, frame);
    // Sill: a white ledge a little wider than the window, with a soft shadow under it.
    img.fillRect(x0 - frame, y1, x1 + frame, y1 + frame + 1, toRgba8(glm::vec4(palette::windowFrame, 1)));
    img.fillRect(x0 - frame, y1 + frame + 1, x1 + frame, y1 + 2 * frame + 1, shade(wall, 0.85f));
    // A thin band between floors.
    img.fillRect(0, size - frame, size, size, shade(wall, 0.9f));
    return img;
}

PixelImage TexturePainter::facadeWithDoor(glm::vec3 wall, int size) {
    PixelImage img(size * 2, size);
    fillNoisy(img, wall, 0.025f, 2);
    const int frame = std::max(1, size / 24);
    const Rgba8 white = toRgba8(glm::vec4(palette::windowFrame, 1));
    // Door: white frame, warm wooden leaf, a small glass panel, a step.
    const int dx0 = size * 30 / 100, dx1 = size * 70 / 100, dy0 = size * 22 / 100;
    img.fillRect(dx0, dy0, dx1, size, white);
    img.fillRect(dx0 + frame, dy0 + frame, dx1 - frame, size, shade({0.55f, 0.38f, 0.26f}, 1.0f));
    img.fillRect(dx0 + 2 * frame, dy0 + 2 * frame, dx1 - 2 * frame, dy0 + size / 4,
                 shade(palette::glass, 1.2f));
    img.fillRect(dx0 - frame, size - frame, dx1 + frame, size, shade(palette::pavement, 1.05f));
    // Shop window in the second bay, with a striped awning above it.
    const int wx0 = size + size * 12 / 100, wx1 = size * 2 - size * 12 / 100;
    paintWindow(img, wx0, size * 34 / 100, wx1, size * 82 / 100, frame);
    for (int x = wx0 - frame; x < wx1 + frame; ++x) {
        const bool stripe = ((x - wx0) / std::max(2, size / 10)) % 2 == 0;
        img.fillRect(x, size * 20 / 100, x + 1, size * 28 / 100, stripe ? white : shade(wall, 0.72f));
    }
    // A darker plinth along the bottom of the wall.
    img.fillRect(0, size - 2 * frame, dx0 - frame, size, shade(wall, 0.8f));
    img.fillRect(dx1 + frame, size - 2 * frame, size * 2, size, shade(wall, 0.8f));
    return img;
}

PixelImage TexturePainter::road(int width, int height) {
    PixelImage img(width, height);
    fillNoisy(img, palette::asphalt, 0.04f, 3);
    const Rgba8 white = shade({0.93f, 0.93f, 0.90f}, 1.0f);
    const int line = std::max(1, width / 64);
    // Edge lines a little in from the kerbs, and a dashed centre line.
    img.fillRect(width * 6 / 100, 0, width * 6 / 100 + line, height, white);
    img.fillRect(width * 94 / 100 - line, 0, width * 94 / 100, height, white);
    const int dash = std::max(2, line * 3 / 2);
    img.fillRect(width / 2 - dash / 2, height / 8, width / 2 - dash / 2 + dash, height * 5 / 8, white);
    return img;
}

PixelImage TexturePainter::asphalt(int size) {
    PixelImage img(size, size);
    fillNoisy(img, palette::asphalt, 0.04f, 4);
    return img;
}

PixelImage TexturePainter::pavement(int size) {
    PixelImage img(size, size);
    fillNoisy(img, palette::pavement, 0.03f, 5);
    const Rgba8 seam = shade(palette::pavement, 0.86f);
    // Four slabs a tile, seams on two edges so the tiles join up.
    for (int i = 0; i < size; i += size / 2) {
        img.fillRect(i, 0, i + 1, size, seam);
        img.fillRect(0, i, size, i + 1, seam);
    }
    return img;
}

PixelImage TexturePainter::grass(int size) {
    PixelImage img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Coarse mottle from cells of 8 px plus fine grain.
            const float coarse = hashNoise(x / 8, y / 8, 6);
            const float fine = hashNoise(x, y, 7);
            img.set(x, y, shade(palette::grass, 0.94f + 0.08f * coarse + 0.06f * (fine - 0.5f)));
        }
    return img;
}

PixelImage TexturePainter::roof(int size) {
    PixelImage img(size, size);
    const glm::vec3 membrane{0.72f, 0.71f, 0.68f};
    fillNoisy(img, membrane, 0.03f, 5);
    const int strip = std::max(2, size / 4);
    for (int x = strip; x < size; x += strip) img.fillRect(x, 0, x + 1, size, shade(membrane, 0.9f));
    const int edge = std::max(1, size / 16);
    const Rgba8 parapet = shade(membrane, 0.78f);
    img.fillRect(0, 0, size, edge, parapet);
    img.fillRect(0, size - edge, size, size, parapet);
    img.fillRect(0, 0, edge, size, parapet);
    img.fillRect(size - edge, 0, size, size, parapet);
    return img;
}

PixelImage TexturePainter::bin(int size) {
    PixelImage img(size, size);
    fillNoisy(img, palette::binGreen, 0.03f, 6);
    const int rib = std::max(2, size / 8);
    for (int x = rib / 2; x < size; x += rib)
        img.fillRect(x, size / 6, x + std::max(1, rib / 4), size, shade(palette::binGreen, 0.8f));
    img.fillRect(0, 0, size, size / 6, shade(palette::binLid, 1.0f));
    img.fillRect(0, size / 6, size, size / 6 + std::max(1, size / 32), shade(palette::binLid, 0.7f));
    return img;
}

}  // namespace binrun
