/*
 * Keeps a picture as one byte array in which pixel (x, y) starts at byte (y * width + x) * 4, and
 * fills, flips and shrinks it. Single-pixel access checks its bounds with assert only, while
 * fillRect clips first and so can take any rectangle. Shrinking works out once per axis which
 * source pixels each target pixel covers, then sums rows and columns with those shares.
 */
#include "platform/render/pixel_image.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace binrun {

Rgba8 toRgba8(const glm::vec4& color) {
    auto channel = [](float v) {
        // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

PixelImage::PixelImage(int width, int height, Rgba8 fill) : width_(width), height_(height) {
    assert(width >= 0 && height >= 0 && "PixelImage sizes cannot be negative");
    // The factors are widened before multiplying, so a large picture does not overflow int.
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
    // Clipping keeps every set() call below inside the picture; a rectangle that ends up empty or
    // inverted draws nothing.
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
    // Swaps rows from both ends inwards. With an odd height the middle row stays: for 5 rows, 0
    // swaps with 4, 1 with 3, and 2 is untouched.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &pixels_[y * row];
        std::uint8_t* b = &pixels_[(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

namespace {

// How the `to` pixels of a shrunk row (or column) cover the `from` pixels of the original: for each
// one, the original pixels it overlaps and by what share of it.
struct Cover {
    int first = 0;
    std::vector<float> shares;  // of the pixels first, first + 1, ...; they add up to 1
};

// Splits `from` pixels into `to` equal spans and records how much each pixel adds to its span. For
// covers(5, 2) the step is 2.5: the first span takes pixels 0, 1 and 2 with shares 0.4, 0.4 and
// 0.2, the second starts at pixel 2 with 0.2, 0.4 and 0.4.
std::vector<Cover> covers(int from, int to) {
    std::vector<Cover> result(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        // The end is capped at `from`, so rounding in the last span cannot reach a pixel past the
        // edge.
        const double a = i * step, b = std::min(static_cast<double>(from), (i + 1) * step);
        Cover& c = result[static_cast<size_t>(i)];
        c.first = static_cast<int>(a);
        for (int s = c.first; s < b; ++s)
            c.shares.push_back(
                static_cast<float>((std::min(b, s + 1.0) - std::max(a, static_cast<double>(s))) / step));
    }
    return result;
}

}  // namespace

PixelImage PixelImage::shrunkTo(int width, int height) const {
    assert(width >= 1 && height >= 1 && width <= width_ && height <= height_ && "shrinks only");
    PixelImage out(width, height);
    const std::vector<Cover> across = covers(width_, width), down = covers(height_, height);
    // One output row at a time: the rows it covers summed (colours premultiplied by alpha), then the
    // columns.
    std::vector<float> row(static_cast<size_t>(width_) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        const Cover& rows = down[static_cast<size_t>(y)];
        for (size_t k = 0; k < rows.shares.size(); ++k) {
            const std::uint8_t* p =
                &pixels_[static_cast<size_t>(rows.first + static_cast<int>(k)) * width_ * 4];
            const float share = rows.shares[k];
            for (int x = 0; x < width_; ++x, p += 4) {
                // Alpha stays on the 0 to 255 scale here, and the colour sums carry it as a factor
                // that the division at the end takes out again.
                const float a = p[3] * share;
                float* r = &row[static_cast<size_t>(x) * 4];
                r[0] += p[0] * a, r[1] += p[1] * a, r[2] += p[2] * a, r[3] += a;
            }
        }
        std::uint8_t* o = &out.pixels_[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, o += 4) {
            const Cover& cols = across[static_cast<size_t>(x)];
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < cols.shares.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] +=
                        row[static_cast<size_t>(cols.first + static_cast<int>(k)) * 4 + c] * cols.shares[k];
            // Shrinking an opaque red pixel and a transparent green one into one gives a red sum
            // of 255 * 255 * 0.5 = 32512.5 and an alpha sum of 127.5, so red comes back as 255 and
            // green as 0. With no alpha at all there is nothing to divide by, and the colour
            // becomes black.
            for (int c = 0; c < 3; ++c)
                o[c] = sum[3] > 0.0f
                           ? static_cast<std::uint8_t>(std::clamp(sum[c] / sum[3], 0.0f, 255.0f) + 0.5f)
                           : 0;
            o[3] = static_cast<std::uint8_t>(std::clamp(sum[3], 0.0f, 255.0f) + 0.5f);
        }
    }
    return out;
}

}  // namespace binrun
