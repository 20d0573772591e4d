#pragma once
// Reading and writing PNG files (stb_image / stb_image_write from libstb-dev, compiled into this file).
// Failures come back as a message naming the file and what went wrong; nothing is thrown.

#include <string>

#include "platform/render/pixel_image.h"

namespace binrun {

struct PngRead {
    PixelImage image;   // RGBA8, empty on failure
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Reads any PNG (grey, palette, RGB, RGBA) as RGBA8.
PngRead readPng(const std::string& path);

// Writes `image` as an RGBA PNG. Returns an empty string on success, else the reason.
// An existing file at `path` is only replaced once the new one has been written completely.
std::string writePng(const std::string& path, const PixelImage& image);

}  // namespace binrun
