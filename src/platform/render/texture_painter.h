#pragma once
// The game's generated textures: facades with windows and doors, roads with lane marks, pavement, grass.
// Painted in code so they stay clean and match the palette; the same inputs always give the same pixels.

#include <glm/vec3.hpp>

#include "platform/render/pixel_image.h"

namespace binrun {

// The muted pastel wall tones of the city (sand, brick, sky blue, mint, cream).
namespace palette {
inline constexpr glm::vec3 sand{0.89f, 0.80f, 0.63f};
inline constexpr glm::vec3 brick{0.82f, 0.55f, 0.47f};
inline constexpr glm::vec3 skyBlue{0.62f, 0.76f, 0.86f};
inline constexpr glm::vec3 mint{0.66f, 0.84f, 0.72f};
inline constexpr glm::vec3 cream{0.96f, 0.92f, 0.80f};
inline constexpr glm::vec3 asphalt{0.27f, 0.28f, 0.30f};
inline constexpr glm::vec3 pavement{0.76f, 0.76f, 0.74f};
inline constexpr glm::vec3 grass{0.52f, 0.74f, 0.42f};
inline constexpr glm::vec3 windowFrame{0.97f, 0.97f, 0.95f};
inline constexpr glm::vec3 glass{0.42f, 0.56f, 0.66f};
inline constexpr glm::vec3 binGreen{0.11f, 0.33f, 0.20f};
inline constexpr glm::vec3 binLid{0.98f, 0.80f, 0.16f};
}  // namespace palette

class TexturePainter {
  public:
    // One bay of an upper floor (meant to tile every 3 m): wall, a window with a white frame and a sill.
    static PixelImage facade(glm::vec3 wall, int size = 64);
    // Two bays of the ground floor (meant to tile every 6 m, `size` pixels tall, twice as wide): a door
    // with a white frame, then a wide shop window.
    static PixelImage facadeWithDoor(glm::vec3 wall, int size = 64);
    // A street seen from above, across its whole width (u) and a stretch along it (v): asphalt, white
    // edge lines and a dashed centre line.
    static PixelImage road(int width = 128, int height = 128);
    // Plain asphalt for junctions.
    static PixelImage asphalt(int size = 64);
    // Paving slabs (the kerb is the raised edge of the pavement's own box).
    static PixelImage pavement(int size = 64);
    // Soft green grass with a gentle mottle.
    static PixelImage grass(int size = 64);
    // A flat roof seen from above: pale grey membrane in broad strips, a darker parapet edge.
    static PixelImage roof(int size = 64);
    // A wheelie bin's side: dark green body with upright ribs under a yellow lid band.
    static PixelImage bin(int size = 64);
};

}  // namespace binrun
