/*
 * Turns a few dimensions into triangle lists, and moves or merges finished meshes. The builders
 * work out corner points, many of them on circles, and hand them to two helpers that derive the
 * normal from the corner order and append positions, normals, uvs and indices together, so those
 * arrays stay in step. Faces do not share vertices with their neighbours, which keeps the facets
 * flat. Merging moves a copy of the source first, then shifts its indices past the vertices
 * already there. Corner order matters throughout: reversing it turns the normal round.
 */
#include "platform/render/mesh_builders.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace binrun {
namespace {

// Adds one flat triangle; its normal comes from the winding.
void addTriangle(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle with no area has no direction to derive, so it gets +Y instead of a division by
    // zero.
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.uvs.insert(m.uvs.end(), {ua, ub, uc});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Adds a flat quad a-b-c-d (in winding order) as four shared vertices and two triangles.
void addQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ua, glm::vec2 ub,
             glm::vec2 uc, glm::vec2 ud) {
    glm::vec3 n = glm::cross(b - a, c - a);
    // When a, b and c lie on one line the first triangle has no area, so the normal comes from a,
    // c and d.
    if (glm::length(n) == 0.0f) n = glm::cross(c - a, d - a);
    const float len = glm::length(n);
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {ua, ub, uc, ud});
    // Both triangles start at a and meet along the diagonal a-c, so that diagonal must lie inside
    // the quad. One normal serves all four corners, so they must also lie in one plane.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Angle 0 is at +Z and grows towards +X: at radius 2 a quarter turn gives (2, y, 0). The callers
// order their corners by this direction.
glm::vec3 onCircle(float radius, float angle, float y) {
    return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

// The polar angle runs from 0 at the +Y pole to pi at the -Y pole; the azimuth turns the same way
// as in onCircle.
glm::vec3 onSphere(float radius, float polar, float azimuth) {
    return {radius * std::sin(polar) * std::sin(azimuth), radius * std::cos(polar),
            radius * std::sin(polar) * std::cos(azimuth)};
}

}  // namespace

// Six separate quads, 24 vertices in all. The sides go in before the top and bottom so that each
// group is one unbroken index range, as a submesh has to be.
Mesh makeBox(glm::vec3 size, glm::vec2 uvTile, bool capsSubmesh) {
    Mesh m;
    const glm::vec3 h = size * 0.5f;
    // UV extent of a face of w x h metres.
    auto extent = [uvTile](float w, float hgt) {
        // A face 12 wide with a tile of 4 gets u from 0 to 3, three repeats. Each axis is decided
        // separately, so one can repeat while the other maps once.
        return glm::vec2(uvTile.x > 0.0f ? w / uvTile.x : 1.0f, uvTile.y > 0.0f ? hgt / uvTile.y : 1.0f);
    };
    // Sides, seen from outside: bottom-left, bottom-right, top-right, top-left. The texture's top row
    // (v = 0) is at the top of the wall.
    struct Side {
        glm::vec3 bl, br, tr, tl;
        float width;
    };
    const Side sides[4] = {
        {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, size.x},  // back (-Z)
        {{h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, size.z},      // right (+X)
        {{h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, size.x},      // front (+Z)
        {{-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, size.z},  // left (-X)
    };
    for (const Side& s : sides) {
        const glm::vec2 e = extent(s.width, size.y);
        // Up the left edge, then across: the cross product points out of the box.
        addQuad(m, s.bl, s.tl, s.tr, s.br, {0, e.y}, {0, 0}, {e.x, 0}, {e.x, e.y});
    }
    // Must be read between the two groups: four quads of 6 indices make 24, so the submeshes
    // become {0, 24} and {24, 12}.
    const std::uint32_t sideIndices = static_cast<std::uint32_t>(m.indices.size());
    const glm::vec2 ec = extent(size.x, size.z);
    addQuad(m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, ec.y}, {0, 0},
            {ec.x, 0}, {ec.x, ec.y});  // top
    addQuad(m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {0, ec.y}, {0, 0},
            {ec.x, 0}, {ec.x, ec.y});  // bottom
    if (capsSubmesh) {
        const auto total = static_cast<std::uint32_t>(m.indices.size());
        m.submeshes = {{0, sideIndices}, {sideIndices, total - sideIndices}};
    }
    return m;
}

// Each segment adds a wall quad and one triangle in each cap, four triangles in all, so 12
// segments give 48.
Mesh makeCylinder(float radius, float height, int segments) {
    assert(segments >= 3 && "a cylinder needs at least 3 segments");
    Mesh m;
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        // u reaches 1 at the same edge where it started at 0; this works because segments share no
        // vertices.
        const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        addQuad(m, onCircle(radius, a0, y0), onCircle(radius, a1, y0), onCircle(radius, a1, y1),
                onCircle(radius, a0, y1), {u0, 1}, {u1, 1}, {u1, 0}, {u0, 0});
        auto capUv = [](float a) { return glm::vec2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)); };
        addTriangle(m, {0, y1, 0}, onCircle(radius, a0, y1), onCircle(radius, a1, y1), {0.5f, 0.5f},
                    capUv(a0), capUv(a1));
        // The two rim points are swapped compared with the top cap, so this normal points down.
        addTriangle(m, {0, y0, 0}, onCircle(radius, a1, y0), onCircle(radius, a0, y0), {0.5f, 0.5f},
                    capUv(a1), capUv(a0));
    }
    return m;
}

Mesh makeTube(float innerRadius, float outerRadius, float height, int segments) {
    assert(segments >= 3 && innerRadius < outerRadius && "a tube needs 3 segments and inner < outer");
    Mesh m;
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        addQuad(m, onCircle(outerRadius, a0, y0), onCircle(outerRadius, a1, y0),
                onCircle(outerRadius, a1, y1), onCircle(outerRadius, a0, y1), {u0, 1}, {u1, 1}, {u1, 0},
                {u0, 0});
        // Starts at the top edge where the outer wall starts at the bottom, so the normal points
        // at the axis. The uvs are swapped along with it, which keeps v = 0 at the top.
        addQuad(m, onCircle(innerRadius, a0, y1), onCircle(innerRadius, a1, y1),
                onCircle(innerRadius, a1, y0), onCircle(innerRadius, a0, y0), {u0, 0}, {u1, 0}, {u1, 1},
                {u0, 1});
        // Both edges of the rim have v = 0, so it shows only the texture's top row.
        addQuad(m, onCircle(innerRadius, a0, y1), onCircle(outerRadius, a0, y1),
                onCircle(outerRadius, a1, y1), onCircle(innerRadius, a1, y1), {u0, 0}, {u0, 0}, {u1, 0},
                {u1, 0});
    }
    return m;
}

// Cuts each band between two polar angles into segments. The two pole bands have one triangle per
// segment and the others two, which makes 2 * segments * (rings - 1): 100 for 6 rings and 10
// segments.
Mesh makeSphere(float radius, int rings, int segments) {
    assert(rings >= 2 && segments >= 3 && "a sphere needs 2 rings and 3 segments");
    Mesh m;
    const float dp = glm::pi<float>() / static_cast<float>(rings);
    const float da = glm::two_pi<float>() / static_cast<float>(segments);
    for (int r = 0; r < rings; ++r) {
        const float p0 = dp * static_cast<float>(r), p1 = dp * static_cast<float>(r + 1);
        const float v0 = static_cast<float>(r) / rings, v1 = static_cast<float>(r + 1) / rings;
        for (int s = 0; s < segments; ++s) {
            const float a0 = da * static_cast<float>(s), a1 = da * static_cast<float>(s + 1);
            const float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
            const glm::vec3 a = onSphere(radius, p0, a0), b = onSphere(radius, p0, a1);
            const glm::vec3 c = onSphere(radius, p1, a1), d = onSphere(radius, p1, a0);
            // a and b meet at the top pole, c and d at the bottom one; a quad there would include
            // a triangle with no area.
            if (r == 0)
                addTriangle(m, a, d, c, {u0, v0}, {u0, v1}, {u1, v1});
            else if (r == rings - 1)
                addTriangle(m, a, d, b, {u0, v0}, {u0, v1}, {u1, v0});
            else
                addQuad(m, a, d, c, b, {u0, v0}, {u0, v1}, {u1, v1}, {u1, v0});
        }
    }
    return m;
}

// One quad whatever the size; repeats come from uvs beyond 1, with v = 0 at +Z and the largest v
// at -Z.
Mesh makePlane(float sizeX, float sizeZ, glm::vec2 uvTile) {
    Mesh m;
    const float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
    const glm::vec2 e(uvTile.x > 0.0f ? sizeX / uvTile.x : 1.0f, uvTile.y > 0.0f ? sizeZ / uvTile.y : 1.0f);
    addQuad(m, {-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {0, e.y}, {0, 0}, {e.x, 0},
            {e.x, e.y});
    return m;
}

// Lists a profile of rings, then sweeps each neighbouring pair round the axis. The straight wall
// needs no code of its own: it is the band between the last ring of the top cap and the first of
// the bottom one.
Mesh makeCapsule(float radius, float height, int segments) {
    assert(height >= 2.0f * radius && "a capsule is at least as tall as it is wide");
    Mesh m;
    // Integer division: 10 segments give 2 bands per cap, 12 give 3 and so 8 rings in the profile.
    const int capRings = std::max(2, segments / 4);
    // Height 2 and radius 0.5 leave 0.5, so the wall runs from y = -0.5 to 0.5 and the poles are
    // at -1 and 1.
    const float halfStraight = height * 0.5f - radius;
    const float da = glm::two_pi<float>() / static_cast<float>(segments);
    const float dp = glm::half_pi<float>() / static_cast<float>(capRings);
    // Rings from the top pole down: the top cap, the straight wall, the bottom cap.
    std::vector<std::pair<float, float>> rings;  // (ring radius, y)
    for (int r = 0; r <= capRings; ++r) {
        const float p = dp * static_cast<float>(r);
        rings.emplace_back(radius * std::sin(p), halfStraight + radius * std::cos(p));
    }
    for (int r = 0; r <= capRings; ++r) {
        const float p = glm::half_pi<float>() + dp * static_cast<float>(r);
        rings.emplace_back(radius * std::sin(p), -halfStraight + radius * std::cos(p));
    }
    rings.back().first = 0.0f;  // sin(pi) is not quite 0 in floats: close the bottom pole exactly
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const auto [ra, ya] = rings[r];
        const auto [rb, yb] = rings[r + 1];
        // When height is twice the radius there is no straight wall and the two middle rings can
        // be identical; that band would have no area.
        if (ya == yb && ra == rb) continue;
        for (int s = 0; s < segments; ++s) {
            const float a0 = da * static_cast<float>(s), a1 = da * static_cast<float>(s + 1);
            const glm::vec3 a = onCircle(ra, a0, ya), b = onCircle(ra, a1, ya);
            const glm::vec3 c = onCircle(rb, a1, yb), d = onCircle(rb, a0, yb);
            const glm::vec2 uv(0.0f);
            // The exact comparisons hold because the first ring's radius comes from sin(0) and the
            // last was set to 0 above.
            if (ra == 0.0f)
                addTriangle(m, a, d, c, uv, uv, uv);
            else if (rb == 0.0f)
                addTriangle(m, a, d, b, uv, uv, uv);
            else
                addQuad(m, a, d, c, b, uv, uv, uv, uv);
        }
    }
    return m;
}

Mesh makeChevron(float width, float length, float armWidth, float thickness, float bevel) {
    // The outline in XZ, tip at +Z: outer V, then inner V, going round once.
    const float hw = width * 0.5f, hl = length * 0.5f;
    // With width 1, length 1 and armWidth 0.3 the tip is (0, 0.5), the right outer corner (0.5,
    // -0.32), the right inner bottom (0.2, -0.5) and the notch (0, 0.02). The inset, the arms
    // table and the wall normals all rely on this order.
    const std::vector<glm::vec2> outline = {
        {0.0f, hl},                    // tip
        {hw, -hl + armWidth * 0.6f},   // right outer
        {hw - armWidth, -hl},          // right inner bottom
        {0.0f, hl - armWidth * 1.6f},  // notch
        {-hw + armWidth, -hl},         // left inner bottom
        {-hw, -hl + armWidth * 0.6f},  // left outer
    };
    const std::size_t n = outline.size();
    // The top face is the outline drawn in by the bevel: every edge moved inwards, each corner where
    // two moved edges meet (the outline runs clockwise in XZ, so inwards is to the right of an edge).
    std::vector<glm::vec2> inset(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto inwards = [&](std::size_t from) {
            const glm::vec2 e = glm::normalize(outline[(from + 1) % n] - outline[from]);
            return glm::vec2(e.y, -e.x);
        };
        // The edge arriving at corner i and the one leaving it; adding n - 1 steps back without
        // taking an unsigned index below 0.
        const glm::vec2 a = inwards((i + n - 1) % n), b = inwards(i);
        // The divisor puts the new corner exactly bevel away from both edges. On a straight run a
        // equals b and the shift is bevel * a; at a right angle it is bevel * (a + b), about 1.41
        // times as long.
        inset[i] = outline[i] + bevel * (a + b) / (1.0f + glm::dot(a, b));
    }
    Mesh m;
    const float y0 = -thickness * 0.5f, y1 = thickness * 0.5f, yb = y1 - bevel;
    auto at = [](glm::vec2 p, float y) { return glm::vec3(p.x, y, p.y); };
    auto uvOf = [&](glm::vec2 p) { return glm::vec2(p.x / width + 0.5f, 0.5f - p.y / length); };
    // Tones baked into the colours, so the shape reads under any sun: the face full, the bevel a shade
    // warmer, the walls amber and the underside dark, which outlines the face seen from above.
    const glm::vec4 kFace(1.0f), kBevel(1.0f, 0.86f, 0.62f, 1.0f), kWall(0.95f, 0.6f, 0.3f, 1.0f),
        kUnder(0.42f, 0.27f, 0.16f, 1.0f);
    // resize colours only the vertices added since the last call, so each group of faces must be
    // painted before the next one is built.
    auto paint = [&m](glm::vec4 c) { m.colors.resize(m.positions.size(), c); };
    // Top and bottom as two fans around the notch-tip axis: split the outline into its two arms.
    const int arms[2][4] = {{0, 1, 2, 3}, {0, 3, 4, 5}};
    for (const auto& arm : arms) {
        const glm::vec2 a = inset[arm[0]], b = inset[arm[1]], c = inset[arm[2]], d = inset[arm[3]];
        addQuad(m, at(a, y1), at(b, y1), at(c, y1), at(d, y1), uvOf(a), uvOf(b), uvOf(c), uvOf(d));
    }
    paint(kFace);
    // A bevel of 0 skips this loop, and the paint after it finds no new vertices. The walls then
    // reach the top face, since yb equals y1.
    for (std::size_t i = 0; i < n && bevel > 0.0f; ++i) {
        const std::size_t j = (i + 1) % n;
        addQuad(m, at(outline[i], yb), at(outline[j], yb), at(inset[j], y1), at(inset[i], y1), {0, 1}, {1, 1},
                {1, 0}, {0, 0});
    }
    paint(kBevel);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        addQuad(m, at(a, y0), at(b, y0), at(b, yb), at(a, yb), {0, 1}, {1, 1}, {1, 0}, {0, 0});
    }
    paint(kWall);
    for (const auto& arm : arms) {
        const glm::vec2 a = outline[arm[0]], b = outline[arm[1]], c = outline[arm[2]], d = outline[arm[3]];
        // The corners of the top face's order reversed, so the normal points down.
        addQuad(m, at(d, y0), at(c, y0), at(b, y0), at(a, y0), uvOf(d), uvOf(c), uvOf(b), uvOf(a));
    }
    paint(kUnder);
    return m;
}

Mesh transformed(const Mesh& mesh, const glm::mat4& transform) {
    Mesh out = mesh;
    // The inverse transpose keeps normals at right angles to their faces: stretching X by 2 halves
    // a normal's x before it is normalised. The transform must be invertible, so no axis may be
    // scaled to 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A negative determinant means an odd number of flipped axes; two flips are a rotation and
    // leave the winding alone.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (glm::vec3& p : out.positions) p = glm::vec3(transform * glm::vec4(p, 1.0f));
    for (glm::vec3& n : out.normals) n = glm::normalize(normalMatrix * n);
    // A mirror turns the winding inside out; turn the triangles back.
    if (mirrored)
        for (std::size_t i = 0; i + 2 < out.indices.size(); i += 3)
            std::swap(out.indices[i + 1], out.indices[i + 2]);
    return out;
}

void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform) {
    // A moved copy, so nothing is read from src once dst starts to grow.
    const Mesh moved = transformed(src, transform);
    const auto base = static_cast<std::uint32_t>(dst.positions.size());
    if (dst.colors.empty() && !moved.colors.empty()) dst.colors.assign(dst.positions.size(), glm::vec4(1.0f));
    dst.positions.insert(dst.positions.end(), moved.positions.begin(), moved.positions.end());
    dst.normals.insert(dst.normals.end(), moved.normals.begin(), moved.normals.end());
    dst.uvs.insert(dst.uvs.end(), moved.uvs.begin(), moved.uvs.end());
    if (!dst.colors.empty()) {
        if (moved.colors.empty())
            dst.colors.resize(dst.positions.size(), glm::vec4(1.0f));
        else
            dst.colors.insert(dst.colors.end(), moved.colors.begin(), moved.colors.end());
    }
    // Indices in the source count from its own first vertex; with 24 vertices already in dst, its
    // index 0 becomes 24.
    for (std::uint32_t i : moved.indices) dst.indices.push_back(base + i);
    // Works because the new indices sit at the end of the list, where the last submesh must end
    // too: {24, 12} plus 36 indices becomes {24, 48}. Without submeshes the implied one grows by
    // itself.
    if (!dst.submeshes.empty())
        dst.submeshes.back().indexCount += static_cast<std::uint32_t>(moved.indices.size());
}

// Parts of 36 and 6 indices give the ranges {0, 36} and {36, 6}. A part without indices still gets
// a range, of count 0, so the numbering keeps matching the parts.
Mesh combineSubmeshes(const std::vector<Mesh>& parts) {
    Mesh out;
    for (const Mesh& part : parts) {
        Mesh flat = part;
        flat.submeshes.clear();
        const auto first = static_cast<std::uint32_t>(out.indices.size());
        // Keep the submeshes list out of the way while appending, then record this part's range.
        std::vector<Submesh> ranges = std::move(out.submeshes);
        // A moved-from vector has no promised content, so it is emptied explicitly. With a range
        // left in it, appendMesh would stretch that range over the new part.
        out.submeshes.clear();
        appendMesh(out, flat);
        ranges.push_back({first, static_cast<std::uint32_t>(out.indices.size()) - first});
        out.submeshes = std::move(ranges);
    }
    return out;
}

// Replaces any colours already there and sizes the array to the positions, as valid() requires.
void setVertexColor(Mesh& mesh, glm::vec4 color) {
    mesh.colors.assign(mesh.positions.size(), color);
}

}  // namespace binrun
