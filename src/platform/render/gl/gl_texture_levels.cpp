#include "platform/render/gl/gl_texture_levels.h"

#include <algorithm>
#include <cassert>

namespace binrun {

void uploadTextureLevels(const PixelImage& image, GLenum internalFormat, GLenum format, bool mipmaps) {
    assert(!image.empty() && "uploadTextureLevels: an empty picture has no level 0");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), image.width(), image.height(), 0,
                 format, GL_UNSIGNED_BYTE, image.pixels().data());
    GLint level = 0;
    if (mipmaps) {
        // Each level from the one above, as GL's own mipmaps are: a 2 x 2 average, or 2 x 1 where one
        // side is already a single texel.
        PixelImage above;
        const PixelImage* from = &image;
        while (from->width() > 1 || from->height() > 1) {
            PixelImage next = from->shrunkTo(std::max(1, from->width() / 2), std::max(1, from->height() / 2));
            ++level;
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internalFormat), next.width(),
                         next.height(), 0, format, GL_UNSIGNED_BYTE, next.pixels().data());
            above = std::move(next);
            from = &above;
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

}  // namespace binrun
