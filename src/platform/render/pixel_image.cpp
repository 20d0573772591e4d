#include "platform/render/pixel_image.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace binrun {

Rgba8 toRgba8(const glm::vec4& color) {
    auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

PixelImage::PixelImage(int width, int height, Rgba8 fill) : width_(width), height_(height) {
    assert(width >= 0 && height >= 0 && "PixelImage sizes cannot be negative");
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    fillRect(0, 0, width, height, fill);
}

Rgba8 PixelImage::at(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_ && "pixel outside the image");
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void PixelImage::set(int x, int y, Rgba8 color) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_ && "pixel outside the image");
    std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void PixelImage::fillRect(int x0, int y0, int x1, int y1, Rgba8 color) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set(x, y, color);
}

void PixelImage::flipVertically() {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &pixels_[y * row];
        std::uint8_t* b = &pixels_[(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace binrun
