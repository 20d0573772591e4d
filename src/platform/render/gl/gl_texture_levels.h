#pragma once
// Uploading a picture to a GL texture with its mipmaps made on the CPU.
//
// glGenerateMipmap is not used: Mesa's software rasteriser makes the levels with a blit whose shaders
// it compiles with LLVM afresh in every run (its shader cache does not keep them). That stalls the
// frame that first draws a mipmapped texture and maps ~2.5 MiB more of LLVM's code generator into the
// game for the rest of the run.

#include <GLES3/gl3.h>

#include "platform/render/pixel_image.h"

namespace binrun {

// Uploads `image` (non-empty, 4 bytes a pixel in `format`) as level 0 of the texture bound to
// GL_TEXTURE_2D and, with `mipmaps`, every smaller level down to 1 x 1, each the alpha-weighted
// average of the level above (PixelImage::shrunkTo). Sets GL_TEXTURE_MAX_LEVEL to the last level
// uploaded, so the texture is complete either way. Leaves GL_UNPACK_ALIGNMENT at 1.
void uploadTextureLevels(const PixelImage& image, GLenum internalFormat, GLenum format, bool mipmaps);

}  // namespace binrun
