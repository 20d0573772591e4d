#include "platform/render/mesh_builders.h"
#include "platform/render/prop_meshes.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace binrun {
namespace {

// Every triangle of a closed shape centred on the origin must face away from the centre, and its stored
// normal must agree with its winding: culling and lighting both depend on it.
void expectOutwardAndConsistent(const Mesh& m, const std::string& what) {
    ASSERT_TRUE(m.valid()) << what;
    ASSERT_FALSE(m.indices.empty()) << what;
    const glm::vec3 centre = m.bounds().center();
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                        c = m.positions[m.indices[i + 2]];
        const glm::vec3 wound = glm::cross(b - a, c - a);
        if (glm::length(wound) < 1e-6f) continue;  // degenerate slivers at poles
        const glm::vec3 n = m.normals[m.indices[i]];
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << what;
        EXPECT_GT(glm::dot(glm::normalize(wound), n), 0.99f) << what << " triangle " << i / 3;
        EXPECT_GT(glm::dot((a + b + c) / 3.0f - centre, n), -1e-4f)
            << what << " triangle " << i / 3 << " faces in";
    }
}

TEST(MeshBuilders, ClosedShapesFaceOutwards) {
    const std::pair<const char*, std::function<Mesh()>> shapes[] = {
        {"box", [] { return makeBox({2, 3, 4}); }},
        {"cylinder", [] { return makeCylinder(0.5f, 2.0f, 9); }},
        {"sphere", [] { return makeSphere(1.0f, 5, 8); }},
        {"capsule", [] { return makeCapsule(0.5f, 2.0f, 8); }},
        {"chevron", [] { return makeChevron(); }},
        {"truck wheel", [] { return makeTruckWheel(); }},
    };
    for (const auto& [name, build] : shapes) expectOutwardAndConsistent(build(), name);
}

// The volume a closed mesh encloses, from its triangles' winding: a face turned inside out takes its
// share off twice over.
float enclosedVolume(const Mesh& m) {
    float v = 0.0f;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        v += glm::dot(m.positions[m.indices[i]],
                      glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]])) /
             6.0f;
    return v;
}

TEST(MeshBuilders, BevelledChevronKeepsItsOutlineAndShowsItsTones) {
    const Mesh square = makeChevron(1.0f, 1.0f, 0.3f, 0.2f),
               bevelled = makeChevron(1.0f, 1.0f, 0.3f, 0.2f, 0.05f);
    ASSERT_TRUE(bevelled.valid());
    // Closed and turned outwards (the notch's bevel faces the chevron's own middle, so the shape test
    // of the other builders does not apply): the chamfer takes a little of the square one's volume.
    for (std::size_t i = 0; i < bevelled.indices.size(); i += 3) {
        const glm::vec3 a = bevelled.positions[bevelled.indices[i]],
                        b = bevelled.positions[bevelled.indices[i + 1]],
                        c = bevelled.positions[bevelled.indices[i + 2]];
        EXPECT_GT(glm::dot(glm::normalize(glm::cross(b - a, c - a)), bevelled.normals[bevelled.indices[i]]),
                  0.99f)
            << "triangle " << i / 3;
    }
    EXPECT_LT(enclosedVolume(bevelled), enclosedVolume(square));
    EXPECT_GT(enclosedVolume(bevelled), 0.8f * enclosedVolume(square));
    ASSERT_EQ(bevelled.colors.size(), bevelled.positions.size());
    EXPECT_EQ(bevelled.bounds().min, square.bounds().min);
    EXPECT_EQ(bevelled.bounds().max, square.bounds().max);
    EXPECT_EQ(bevelled.indices.size(), square.indices.size() + 6 * 6);  // a quad of bevel per edge
    // The face is the material's own colour; every other side is darker, the underside darkest.
    for (std::size_t i = 0; i < bevelled.positions.size(); ++i) {
        const glm::vec3 n = bevelled.normals[i];
        const float brightness = bevelled.colors[i].r + bevelled.colors[i].g + bevelled.colors[i].b;
        if (n.y > 0.999f)
            EXPECT_EQ(bevelled.colors[i], glm::vec4(1.0f)) << "face, vertex " << i;
        else if (n.y < -0.999f)
            EXPECT_LT(brightness, 1.0f) << "underside, vertex " << i;
        else
            EXPECT_LT(brightness, 2.9f) << "bevel or wall, vertex " << i;
    }
    // The face is inside the outline by the bevel: its tip is drawn in along the chevron's axis.
    float faceTip = -1.0f;
    for (std::size_t i = 0; i < bevelled.positions.size(); ++i)
        if (bevelled.normals[i].y > 0.999f) faceTip = std::max(faceTip, bevelled.positions[i].z);
    EXPECT_LT(faceTip, 0.5f - 0.05f);
}

TEST(MeshBuilders, BoxSizeTilingAndRoofSubmesh) {
    const Mesh box = makeBox({6, 9, 12}, {3, 3}, true);
    EXPECT_EQ(box.vertexCount(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    EXPECT_EQ(box.bounds().size(), glm::vec3(6, 9, 12));
    ASSERT_EQ(box.submeshCount(), 2u);
    EXPECT_EQ(box.submesh(0).indexCount, 24u);  // four walls
    EXPECT_EQ(box.submesh(1).indexCount, 12u);  // roof and floor
    float maxU = 0, maxV = 0;
    for (const glm::vec2& uv : box.uvs) {
        maxU = std::max(maxU, uv.x);
        maxV = std::max(maxV, uv.y);
    }
    EXPECT_FLOAT_EQ(maxU, 4.0f);  // a 12 m wall holds four 3 m bays
    EXPECT_FLOAT_EQ(maxV, 4.0f);
}

TEST(MeshBuilders, TransformKeepsNormalsRightUnderScaleAndMirror) {
    const Mesh sloped = makeChevron();
    expectOutwardAndConsistent(transformed(sloped, glm::scale(glm::mat4(1.0f), {3.0f, 0.5f, 1.0f})),
                               "scaled");
    expectOutwardAndConsistent(transformed(sloped, glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f})),
                               "mirrored");
}

TEST(MeshBuilders, AppendAndCombineKeepEveryPartAndColour) {
    Mesh coloured = makeBox({1, 1, 1});
    setVertexColor(coloured, {1, 0, 0, 1});
    Mesh merged;
    appendMesh(merged, makeBox({1, 1, 1}));
    appendMesh(merged, coloured, glm::translate(glm::mat4(1.0f), {5, 0, 0}));
    ASSERT_TRUE(merged.valid());
    EXPECT_EQ(merged.vertexCount(), 48u);
    EXPECT_EQ(merged.colors.front(), glm::vec4(1.0f));  // the uncoloured part counts as white
    EXPECT_EQ(merged.colors.back(), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(merged.bounds().max.x, 5.5f);

    const Mesh parts = combineSubmeshes({makeBox({1, 1, 1}, {}, true), makeCylinder(1, 1, 5)});
    ASSERT_TRUE(parts.valid());
    ASSERT_EQ(parts.submeshCount(), 2u);
    EXPECT_EQ(parts.submesh(0).indexCount, 36u);  // a part's own submeshes fold into one
    EXPECT_EQ(parts.submesh(1).firstIndex, 36u);
    EXPECT_EQ(parts.submesh(1).indexCount, parts.indices.size() - 36u);
}

}  // namespace
}  // namespace binrun
