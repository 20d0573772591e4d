/*
 * Converts between PNG files and PixelImage through the stb libraries. Reading takes the bytes
 * from GameFiles and decodes them in memory, while writing goes straight to a path on disk. Both
 * report failure through a string, where empty means success.
 */
#include "platform/render/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO  // files come through the game's file layer
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/game_files.h"

namespace binrun {

PngRead readPng(const std::string& path) {
    PngRead result;
    const FileRead file = GameFiles::read(path);
    if (!file.ok()) {
        result.error = "cannot read PNG '" + path + "': " + file.error;
        return result;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb for four channels whatever the file holds, which is what makes the w *
    // h * 4 copy below the right size.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.bytes.data()),
                                                static_cast<int>(file.bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        result.error = "cannot read PNG '" + path + "': " + (why ? why : "unknown error");
        return result;
    }
    result.image = PixelImage(w, h);
    // The decoded buffer belongs to stb, so the pixels are copied into the image before it is
    // freed.
    std::memcpy(result.image.pixels().data(), data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return result;
}

std::string writePng(const std::string& path, const PixelImage& image) {
    if (image.empty()) return "cannot write PNG '" + path + "': the image is empty";
    // Write beside the target and rename, so a failed write never leaves half a file in its place.
    const std::string temp = path + ".part";
    stbi_write_png_compression_level = 4;  // fast enough for screenshots, still small
    // The last argument is the row stride in bytes; rows are packed without padding.
    if (!stbi_write_png(temp.c_str(), image.width(), image.height(), 4, image.pixels().data(),
                        image.width() * 4)) {
        std::remove(temp.c_str());
        return "cannot write PNG '" + path + "': " + std::strerror(errno);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is taken before the clean-up, because std::remove may overwrite errno.
        std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return "cannot write PNG '" + path + "': " + why;
    }
    return {};
}

}  // namespace binrun
