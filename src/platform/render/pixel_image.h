#pragma once
// An RGBA8 picture in memory: rows top to bottom, 4 bytes a pixel. Used for textures and screenshots.

#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

namespace binrun {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

// Converts a colour with channels in [0, 1] (clamped) to 8 bits a channel.
Rgba8 toRgba8(const glm::vec4& color);

class PixelImage {
  public:
    PixelImage() = default;
    // A width x height picture filled with `fill`. Sizes must be >= 0.
    PixelImage(int width, int height, Rgba8 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // (0, 0) is the top-left pixel; x and y must be inside the picture.
    Rgba8 at(int x, int y) const;
    void set(int x, int y, Rgba8 color);
    // Fills the rectangle [x0, x1) x [y0, y1), clipped to the picture.
    void fillRect(int x0, int y0, int x1, int y1, Rgba8 color);

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }

    // Flips rows in place (GL reads pictures bottom row first).
    void flipVertically();

    // The picture shrunk to `width` x `height` (each no larger than now, at least 1): every pixel is
    // the average of the area of this one it covers, weighted by alpha, so transparent pixels lend
    // their colour to no edge.
    PixelImage shrunkTo(int width, int height) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace binrun
