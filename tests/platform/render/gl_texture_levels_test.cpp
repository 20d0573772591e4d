// Uploads pictures with their mipmaps made on the CPU and reads each level back through a
// framebuffer; skipped where no GLES 3.0 context can be made.

#include "platform/render/gl/gl_texture_levels.h"

#include <gtest/gtest.h>

#include "platform/backend/desktop/window.h"

namespace binrun {
namespace {

// The texels of one level of the bound texture, read through a framebuffer it is attached to.
PixelImage readLevel(GLuint texture, int level, int width, int height) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    PixelImage out(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
}

TEST(GlTextureLevels, EachLevelIsTheAverageOfTheOneAboveDownToOneTexel) {
    WindowOpen opened = DesktopWindow::openOffscreen(64, 64);
    if (!opened.window) GTEST_SKIP() << "no GL context: " << opened.error;

    // 8 x 2: red columns at x 0-3 and blue at 4-7, the blue ones half bright in the bottom row.
    PixelImage picture(8, 2, {200, 0, 0, 255});
    picture.fillRect(4, 0, 8, 1, {0, 0, 240, 255});
    picture.fillRect(4, 1, 8, 2, {0, 0, 120, 255});
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    uploadTextureLevels(picture, GL_RGBA8, GL_RGBA, true);

    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 3) << "8 x 2, 4 x 1, 2 x 1, 1 x 1";
    struct Expected {
        int level, width;
        Rgba8 left, right;
    };
    for (const Expected& e : {Expected{1, 4, {200, 0, 0, 255}, {0, 0, 180, 255}},
                              Expected{2, 2, {200, 0, 0, 255}, {0, 0, 180, 255}},
                              Expected{3, 1, {100, 0, 90, 255}, {100, 0, 90, 255}}}) {
        const PixelImage got = readLevel(texture, e.level, e.width, 1);
        EXPECT_EQ(got.at(0, 0), e.left) << "level " << e.level << ", first texel";
        EXPECT_EQ(got.at(e.width - 1, 0), e.right) << "level " << e.level << ", last texel";
    }

    // Without mipmaps the texture is complete with its one level.
    uploadTextureLevels(picture, GL_RGBA8, GL_RGBA, false);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 0);
    EXPECT_EQ(readLevel(texture, 0, 8, 2).at(5, 1), (Rgba8{0, 0, 120, 255}));
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace binrun
