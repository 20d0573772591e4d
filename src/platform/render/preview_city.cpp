/*
 * Builds a small city as a flat list of items, each a mesh, a pointer to a material list and a
 * model matrix, which submit() replays into a scene. The constructor makes the materials first,
 * then the ground and streets, then one block per grid cell, and the props last if wanted. One
 * random state runs through all blocks by reference and picks row layouts, floor counts and tones.
 * Items point into this object's own material vectors, so those vectors must not grow or move once
 * items exist.
 */
#include "platform/render/preview_city.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_builders.h"
#include "platform/render/prop_meshes.h"
#include "platform/render/texture_painter.h"

namespace binrun {
namespace {

constexpr float kBlock = 60.0f;  // pavement edge to pavement edge
constexpr float kStreet = 12.0f;
// Distance between neighbouring street centre lines: 60 + 12 = 72 m.
constexpr float kPitch = kBlock + kStreet;
constexpr float kPavement = 3.0f;
constexpr float kKerb = 0.15f;
constexpr float kFloor = 3.0f;
// Must equal the two 6 m depth bays that addBlock passes for each building, since the short rows
// start this far in from the building line.
constexpr float kDepth = 12.0f;  // buildings, front to back

glm::mat4 at(glm::vec3 p) {
    return glm::translate(glm::mat4(1.0f), p);
}
glm::mat4 turnY(float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), {0, 1, 0});
}

unsigned nextRandom(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    // Drops the low bits, which repeat with short periods in a generator of this kind and would
    // show in the small remainders callers take.
    return state >> 8;
}

MaterialHandle plain(glm::vec3 color, float alpha = 1.0f, float emission = 0.0f) {
    auto m = makeMaterial(glm::vec4(color, alpha));
    m->emission = emission;
    return m;
}

MaterialHandle textured(PixelImage image, std::string name) {
    return makeMaterial(glm::vec4(1.0f), makeTexture(std::move(image), name), name);
}

}  // namespace

PreviewCity::PreviewCity(int blocksX, int blocksZ, bool props, unsigned seed) {
    const glm::vec3 tones[5] = {palette::sand, palette::brick, palette::skyBlue, palette::mint,
                                palette::cream};
    const MaterialHandle roof = plain({0.70f, 0.68f, 0.64f});
    for (const glm::vec3& tone : tones) {
        // The position in these two lists is the tone index that addBlock draws with % 5, so the
        // number of tones and that divisor must change together.
        groundFloorMaterials_.push_back({textured(TexturePainter::facadeWithDoor(tone), "shopfront"), roof});
        upperMaterials_.push_back({textured(TexturePainter::facade(tone), "facade"), roof});
    }
    roofMaterials_ = {plain({0.80f, 0.78f, 0.74f})};
    roadMaterials_ = {textured(TexturePainter::road(), "road")};
    junctionMaterials_ = {textured(TexturePainter::asphalt(), "asphalt")};
    // Two materials, the second for the top and bottom faces, go with boxes built with caps; the
    // roof slab has one material and is built without.
    pavementMaterials_ = {plain({0.84f, 0.84f, 0.82f}), textured(TexturePainter::pavement(), "pavement")};
    grassMaterials_ = {textured(TexturePainter::grass(), "grass")};
    truckMaterials_ = {plain({0.26f, 0.60f, 0.32f}), plain({0.22f, 0.23f, 0.25f}),
                       plain({0.30f, 0.40f, 0.48f}), plain({0.13f, 0.13f, 0.14f}),
                       plain({0.95f, 0.95f, 0.93f})};
    binMaterials_ = {plain(palette::binGreen), plain(palette::binLid)};
    ringMaterials_ = {plain({0.35f, 1.0f, 0.50f}, 0.55f, 0.8f)};
    arrowMaterials_ = {plain({1.0f, 0.85f, 0.15f}, 1.0f, 0.35f)};
    treeMaterials_ = {plain({0.45f, 0.32f, 0.22f}), plain({0.40f, 0.66f, 0.34f})};

    // Street lines run between the blocks; the blocks sit around the origin, which is a junction when
    // both counts are even.
    const float spanX = static_cast<float>(blocksX) * kPitch, spanZ = static_cast<float>(blocksZ) * kPitch;
    // With 2 blocks the lines fall at -72, 0 and 72, so one runs through the origin; with 3 they
    // fall at -108, -36, 36 and 108, and the origin lies inside a block.
    const float x0 = -spanX * 0.5f, z0 = -spanZ * 0.5f;
    grassMesh_ = std::make_shared<Mesh>(makePlane(spanX + 400.0f, spanZ + 400.0f, glm::vec2(4.0f)));
    // The flat layers overlap, so each gets its own height to keep them from flickering: grass at
    // -0.02, streets along Z at 0, streets along X at 0.005 and junctions on top at 0.01.
    items_.push_back({grassMesh_, &grassMaterials_, at({0, -0.02f, 0})});
    // One strip serves both directions, so it takes the longer of the two spans.
    roadMesh_ = std::make_shared<Mesh>(makePlane(kStreet, spanZ > spanX ? spanZ : spanX, glm::vec2(kStreet)));
    junctionMesh_ = std::make_shared<Mesh>(makePlane(kStreet, kStreet, glm::vec2(6.0f)));
    for (int i = 0; i <= blocksX; ++i) {
        const float x = x0 + static_cast<float>(i) * kPitch;
        items_.push_back({roadMesh_, &roadMaterials_, at({x, 0.0f, 0.0f})});
        for (int j = 0; j <= blocksZ; ++j)
            items_.push_back(
                {junctionMesh_, &junctionMaterials_, at({x, 0.01f, z0 + static_cast<float>(j) * kPitch})});
    }
    for (int j = 0; j <= blocksZ; ++j)
        items_.push_back({roadMesh_, &roadMaterials_,
                          at({0.0f, 0.005f, z0 + static_cast<float>(j) * kPitch}) * turnY(90)});

    unsigned rng = seed * 2654435761u + 1u;
    for (int i = 0; i < blocksX; ++i)
        for (int j = 0; j < blocksZ; ++j)
            addBlock({x0 + (static_cast<float>(i) + 0.5f) * kPitch, 0.0f,
                      z0 + (static_cast<float>(j) + 0.5f) * kPitch},
                     rng);
    if (props) addProps();
}

const MeshHandle& PreviewCity::boxMesh(glm::vec3 size, glm::vec2 uvTile, bool caps) {
    // Boxes with the same size, tiling and caps share one mesh. Two buildings of equal width share
    // their ground floor box even when their floor counts differ.
    auto& slot = boxes_[{size.x, size.y, size.z, uvTile.x, uvTile.y, caps}];
    if (!slot) slot = std::make_shared<Mesh>(makeBox(size, uvTile, caps));
    return slot;
}

void PreviewCity::addBlock(glm::vec3 center, unsigned& rng) {
    items_.push_back({boxMesh({kBlock, kKerb, kBlock}, glm::vec2(3.0f), true), &pavementMaterials_,
                      at(center + glm::vec3(0, kKerb * 0.5f, 0))});
    // 30 - 3 = 27 m, so the long rows run from -27 to 27.
    const float half = kBlock * 0.5f - kPavement;  // building line, from the block centre
    // Widths in 6 m bays along the long rows (54 m) and the short rows between them (30 m).
    static constexpr int kLong[4][3] = {{3, 3, 3}, {2, 3, 4}, {4, 2, 3}, {3, 4, 2}};
    static constexpr int kShort[2][2] = {{2, 3}, {3, 2}};
    const glm::vec3 base = center + glm::vec3(0, kKerb, 0);
    // Gives 2 to 6 floors. At least 2 are needed, because addBuilding makes a box of floors - 1
    // storeys above the shop floor.
    auto floors = [&rng] { return 2 + static_cast<int>(nextRandom(rng) % 5); };
    auto tone = [&rng] { return static_cast<int>(nextRandom(rng) % 5); };
    // South (facing -Z) and north (facing +Z) rows span the whole block.
    for (int side = 0; side < 2; ++side) {
        // Each layout adds up to 9 bays, 9 * 6 = 54 m, so a row ends exactly at the far building
        // line.
        const int* widths = kLong[nextRandom(rng) % 4];
        float x = -half;
        for (int k = 0; k < 3; ++k) {
            const float w = static_cast<float>(widths[k]) * 6.0f;
            const float cx = x + w * 0.5f;
            // The north row is turned by 180 degrees and its offsets are negated to match, so both
            // rows are laid out from left to right in their own frame.
            if (side == 0)
                addBuilding(base + glm::vec3(cx, 0, -half), 0.0f, widths[k], 2, floors(), tone());
            else
                addBuilding(base + glm::vec3(-cx, 0, half), 180.0f, widths[k], 2, floors(), tone());
            x += w;
        }
    }
    // East (facing +X) and west (facing -X) rows fill the gap between them.
    for (int side = 0; side < 2; ++side) {
        const int* widths = kShort[nextRandom(rng) % 2];
        // Starts behind the south row, at -27 + 12 = -15; the 5 bays of a short layout then reach
        // 15, where the north row begins.
        float z = -half + kDepth;
        for (int k = 0; k < 2; ++k) {
            const float w = static_cast<float>(widths[k]) * 6.0f;
            const float cz = z + w * 0.5f;
            // A yaw of -90 turns the local front from -Z to +X, and 90 turns it to -X.
            if (side == 0)
                addBuilding(base + glm::vec3(half, 0, cz), -90.0f, widths[k], 2, floors(), tone());
            else
                addBuilding(base + glm::vec3(-half, 0, -cz), 90.0f, widths[k], 2, floors(), tone());
            z += w;
        }
    }
}

// A building whose front (facing local -Z after `yaw`) stands on `frontCenter`: a shop floor, upper floors
// with windows, and a pale roof slab.
void PreviewCity::addBuilding(glm::vec3 frontCenter, float yaw, int bays, int depthBays, int floors,
                              int tone) {
    const float w = static_cast<float>(bays) * 6.0f, d = static_cast<float>(depthBays) * 6.0f;
    // For 4 floors this is 9 m: the shop floor is centred at 1.5, the upper box at 7.5 and the
    // roof slab at 12.2, all above the pavement.
    const float upper = static_cast<float>(floors - 1) * kFloor;
    // Local +Z points into the block from the front, which is why each part is shifted by half its
    // depth.
    const glm::mat4 frame = at(frontCenter) * turnY(yaw);
    items_.push_back({boxMesh({w, kFloor, d}, {6.0f, kFloor}, true), &groundFloorMaterials_[tone],
                      frame * at({0, kFloor * 0.5f, d * 0.5f})});
    items_.push_back({boxMesh({w, upper, d}, {kFloor, kFloor}, true), &upperMaterials_[tone],
                      frame * at({0, kFloor + upper * 0.5f, d * 0.5f})});
    // The slab is 0.4 m larger than the walls, so it overhangs by 0.2 m on every side.
    items_.push_back({boxMesh({w + 0.4f, 0.4f, d + 0.4f}, {}, false), &roofMaterials_,
                      frame * at({0, kFloor + upper + 0.2f, d * 0.5f})});
    ++buildingCount_;
}

// Positions are fixed in world space around a street centred on x = 0 and a junction at the
// origin, as even block counts give.
void PreviewCity::addProps() {
    truckMesh_ = std::make_shared<Mesh>(makeTruck());
    binMesh_ = std::make_shared<Mesh>(makeBin());
    ringMesh_ = std::make_shared<Mesh>(makeTube(2.8f, 3.0f, 0.7f, 40));
    arrowMesh_ = std::make_shared<Mesh>(makeChevron());
    treeMesh_ = std::make_shared<Mesh>(makeTree());
    // The truck comes up the street towards the junction, on the right-hand lane.
    truckPosition_ = {3.0f, 0.0f, -20.0f};
    items_.push_back({truckMesh_, &truckMaterials_, at(truckPosition_)});
    // Two bins on the pavement ahead, the pickup ring on the road beside them.
    const float kerbX = kStreet * 0.5f;
    items_.push_back({binMesh_, &binMaterials_, at({kerbX + 1.2f, kKerb, -6.6f}) * turnY(-90)});
    items_.push_back({binMesh_, &binMaterials_, at({kerbX + 1.2f, kKerb, -5.4f}) * turnY(-80)});
    items_.push_back({ringMesh_, &ringMaterials_, at({3.0f, 0.35f, -6.0f})});
    // The arrow floats above the truck, pointing at the ring.
    items_.push_back({arrowMesh_, &arrowMaterials_, at(truckPosition_ + glm::vec3(0, 5.2f, 1.0f))});
    for (glm::vec3 p : {glm::vec3(kerbX + 1.5f, kKerb, -16.0f), glm::vec3(kerbX + 1.5f, kKerb, -30.0f),
                        glm::vec3(-kerbX - 1.5f, kKerb, -14.0f), glm::vec3(-kerbX - 1.5f, kKerb, -28.0f),
                        glm::vec3(kerbX + 1.5f, kKerb, 12.0f), glm::vec3(-kerbX - 1.5f, kKerb, 14.0f)})
        items_.push_back({treeMesh_, &treeMaterials_, at(p)});
}

void PreviewCity::submit(RenderScene& scene) const {
    // Sun, ambient, sky and fog are reset to their defaults, so nothing set earlier in the scene
    // carries over; only the sun's direction is then changed.
    scene.sun = SunLight{};
    scene.sun.direction = glm::normalize(glm::vec3(0.45f, -0.8f, 0.4f));
    scene.ambient = RenderScene{}.ambient;
    scene.skyColor = RenderScene{}.skyColor;
    scene.fog = Fog{};
    for (const Item& item : items_) scene.draw(item.mesh, *item.materials, item.model);
}

CameraView PreviewCity::chaseCamera() const {
    CameraView camera;
    camera.fieldOfView = 55.0f;
    // With the truck at (3, 0, -20) the eye is at (-2.5, 8, -33), behind and above it, and looks
    // at (2.5, 0, -6), next to the pickup ring.
    camera.lookAt(truckPosition_ + glm::vec3(-5.5f, 8.0f, -13.0f),
                  truckPosition_ + glm::vec3(-0.5f, 0.0f, 14.0f));
    return camera;
}

}  // namespace binrun
