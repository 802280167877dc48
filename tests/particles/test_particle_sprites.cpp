// The sprite drawer's quads as the renderer receives them: geometry facing
// the camera, colours, texture windows of animated sprites and batching.
#include "PfxTestFile.h"

#include "CParticleMgr.h"
#include "ParticleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pfxtest;

namespace {

// Every test starts with an empty queue, a camera looking along +z with +x right and +y up, and a
// base drawer: texture slot 999, size 2, opaque red, centred pivot.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        PRI::DiscardBatches();
        const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, direction[3] = {0, 0, 1};
        gParticleMgr.SetCameraAxes(right, up, direction);
        mDraw = Params<StandardDrawParams>(4);
        mDraw.textureSlot = 999;
        mDraw.startSize = 2.0f;
        mDraw.startAlpha = 1.0f;
        mDraw.startColour[0] = 1.0f;
        mDraw.pivot[0] = mDraw.pivot[1] = 0.5f;
    }
    // Clears the queue so no batch carries over into another test.
    void TearDown() override { PRI::DiscardBatches(); }

    // Draws a system of `count` particles, the first `alive` of them alive.
    const std::vector<PRI::ParticleBatch*>& Draw(ParticleSystem& system, uint32_t alive, float elapsed = 0.0f) {
        for (uint32_t i = 0; i < alive; ++i) {
            system.getPool()[i].life = 100.0f;
            system.getPool()[i].elapsed = elapsed;
        }
        system.draw();
        return PRI::GetQueuedBatches();
    }

    StandardDrawParams mDraw;
};

void ExpectVertex(const PRI::ParticleVertex& v, float x, float y, float z, float u, float w) {
    EXPECT_NEAR(v.position[0], x, 1e-5f);
    EXPECT_NEAR(v.position[1], y, 1e-5f);
    EXPECT_NEAR(v.position[2], z, 1e-5f);
    EXPECT_NEAR(v.uv[0], u, 1e-6f);
    EXPECT_NEAR(v.uv[1], w, 1e-6f);
}

}  // namespace

// Each channel becomes value × 255 truncated and kept within 0 to 255: 0.5 gives 0x7F, 0.25 gives
// 0x3F and 0.999 gives 0xFE; a negative value gives 0 and 2 gives 0xFF, while a NaN alpha gives 0.
TEST(SpriteColour, PackedAsArgbBytesWithAlphaLimitedAndChannelsKeptInRange) {
    const struct {
        float a, r, g, b;
        uint32_t packed;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 0.0f, 0xFFFF0000u},
        {1.5f, 0.5f, 0.25f, 1.0f, 0xFF7F3FFFu},   // alpha 1.5 drawn as 255
        {0.0f, -1.0f, 2.0f, 0.999f, 0x0000FFFEu},
        {std::nanf(""), 1.0f, 1.0f, 1.0f, 0x00FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PRI::PackColour(c.a, c.r, c.g, c.b), c.packed) << std::hex << c.packed;
}

TEST_F(SpriteTest, QuadsFaceTheCameraAroundTheirPivotWithTheVerticalSwapped) {
    ParticleSystem system(4, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    Particle& p = system.getPool()[0];
    p.position[0] = 1.0f;
    // The engine's y is depth and its z the vertical, so the vertex position reads (x, vertical,
    // depth) = (1, 3, 2).
    p.position[1] = 2.0f;   // depth in the particle engine
    p.position[2] = 3.0f;   // its vertical
    // The size of 2 is scaled by (1, 0.5), giving a quad 2 wide and 1 high.
    system.setScale(1.0f, 0.5f, 1.0f);
    const auto& batches = Draw(system, 1);
    ASSERT_EQ(batches.size(), 1u);
    const PRI::ParticleBatch& b = *batches[0];
    EXPECT_EQ(b.sourceBlend, 7);
    EXPECT_EQ(b.destBlend, 9);
    // Texture slot 999 yields no texture in the batch.
    EXPECT_FALSE(b.texture);
    ASSERT_EQ(b.vertexCount, 4);
    ASSERT_EQ(b.indexCount, 6);
    // Size 2 x (1, 0.5) around the centre, at (x, vertical, depth) = (1, 3, 2).
    ExpectVertex(b.vertices[0], 0.0f, 2.5f, 2.0f, 0, 0);
    ExpectVertex(b.vertices[1], 0.0f, 3.5f, 2.0f, 0, 1);
    ExpectVertex(b.vertices[2], 2.0f, 2.5f, 2.0f, 1, 0);
    ExpectVertex(b.vertices[3], 2.0f, 3.5f, 2.0f, 1, 1);
    EXPECT_EQ(b.vertices[0].colour, 0xFFFF0000u);
    // Two triangles over the quad's four corners, (0, 1, 2) and (2, 1, 3).
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.indices[i], indices[i]);
}

TEST_F(SpriteTest, RotationAndCameraAxesTurnTheQuad) {
    mDraw.startAngle = 1.5707964f;
    // With the pivot at the corner the quad turns about that corner, which sits at the particle's
    // position.
    mDraw.pivot[0] = mDraw.pivot[1] = 0.0f;
    mDraw.startSize = 1.0f;
    ParticleSystem system(4, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    // A camera looking along +x: right is -z, up is y.
    const float right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, direction[3] = {1, 0, 0};
    gParticleMgr.SetCameraAxes(right, up, direction);
    const auto& batches = Draw(system, 1);
    ASSERT_EQ(batches.size(), 1u);
    // Corner (1, 0) turned a quarter: (0, 1) in the quad, i.e. straight up.
    ExpectVertex(batches[0]->vertices[2], 0.0f, 1.0f, 0.0f, 1, 0);
    // Corner (0, 1) turned: (-1, 0) in the quad, i.e. along -right = +z.
    ExpectVertex(batches[0]->vertices[1], 0.0f, 0.0f, 1.0f, 0, 1);
}

// A flushed batch serves the next frame's draw, and nothing of the earlier
// draw (blend, quads) shows in it.
TEST_F(SpriteTest, ABatchIsReusedAfterTheFlushAndStartsClean) {
    StandardDrawParams additive = mDraw;
    additive.additive = 1;
    ParticleSystem glow(4, 1.0f), smoke(4, 1.0f);
    Install<StandardDraw>(glow, 0, additive);
    Install<StandardDraw>(smoke, 0, mDraw);
    const auto& first = Draw(glow, 3);
    ASSERT_EQ(first.size(), 1u);
    const PRI::ParticleBatch* used = first[0];
    // The additive glow batch uses destination blend 0.
    EXPECT_EQ(used->destBlend, 0);
    PRI::DiscardBatches();

    const auto& next = Draw(smoke, 1);
    ASSERT_EQ(next.size(), 1u);
    // After the discard the same batch object is handed out again, but with smoke's blend and only
    // its single quad.
    EXPECT_EQ(next[0], used);
    EXPECT_EQ(next[0]->destBlend, 9);
    EXPECT_EQ(next[0]->vertexCount, 4);
    EXPECT_EQ(next[0]->vertices.size(), 4u);
    EXPECT_EQ(next[0]->indices.size(), 6u);
}

TEST_F(SpriteTest, OnlyLiveParticlesAreDrawnAndAnEmptyDrawQueuesNothing) {
    ParticleSystem system(4, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    // With no live records, a draw queues no batch at all.
    EXPECT_TRUE(Draw(system, 0).empty());
    // Only record 2 is alive, so exactly one quad of four vertices is expected.
    system.getPool()[2].life = 1.0f;
    system.draw();
    ASSERT_EQ(PRI::GetQueuedBatches().size(), 1u);
    EXPECT_EQ(PRI::GetQueuedBatches()[0]->vertexCount, 4);
}

TEST_F(SpriteTest, AdditiveSpritesBlendWithOne) {
    mDraw.additive = 1;
    ParticleSystem system(4, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    const auto& batches = Draw(system, 2);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->sourceBlend, 7);
    EXPECT_EQ(batches[0]->destBlend, 0);
    EXPECT_EQ(batches[0]->vertexCount, 8);
    // The second quad's indices start at vertex 4.
    EXPECT_EQ(batches[0]->indices[6], 4);
}

TEST_F(SpriteTest, AnimatedSpritesShowTheFrameOfTheirAge) {
    const struct {
        const char* what;
        uint32_t loop;
        float rate;
        float elapsed;
        float u, v;
    } cases[] = {
        {"frame 9 looped is frame 1", 1, 10.0f, 0.95f + 0.5f, 0.25f, 0.0f},
        {"frame 9 unlooped holds frame 7", 0, 10.0f, 0.95f + 0.5f, 0.75f, 0.5f},
        {"a negative rate runs forward too", 0, -10.0f, 0.5f + 0.55f, 0.25f, 0.5f},
        {"before the start time: the first frame", 1, 10.0f, 0.25f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PRI::DiscardBatches();
        mDraw.animated = 1;
        // A 4 × 2 sheet gives cells 0.25 wide and 0.5 high.
        mDraw.columns = 4;
        mDraw.rows = 2;
        mDraw.loop = c.loop;
        mDraw.frameRate = c.rate;
        // Age counts from 0.5 s: at elapsed 1.45, 0.95 s × 10 reaches frame 9, which wraps to
        // frame 1 (u 0.25, v 0) when looped and holds the last frame 7 (u 0.75, v 0.5) when not;
        // at a rate of -10, 0.55 s reaches frame 5 (u 0.25, v 0.5).
        mDraw.startTime = 0.5f;
        ParticleSystem system(4, 1.0f);
        Install<StandardDraw>(system, 0, mDraw);
        const auto& batches = Draw(system, 1, c.elapsed);
        ASSERT_EQ(batches.size(), 1u);
        // The centred quad of size 2 spans -1 to 1, and its opposite corner adds one cell.
        ExpectVertex(batches[0]->vertices[0], -1, -1, 0, c.u, c.v);
        ExpectVertex(batches[0]->vertices[3], 1, 1, 0, c.u + 0.25f, c.v + 0.5f);
    }
}

TEST_F(SpriteTest, ColourChannelsFeedTheVertices) {
    ParticleSystem system(4, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    // Alpha 0.5 packs to 0x7F and colour (0, 1, 0.5) to 00 FF 7F.
    system.findChannel(PCH_ALPHA)->as<float>()[0] = 0.5f;
    float* colour = system.findChannel(PCH_COLOUR)->vec3();
    colour[0] = 0.0f;
    colour[1] = 1.0f;
    colour[2] = 0.5f;
    const auto& batches = Draw(system, 1);
    ASSERT_EQ(batches.size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(batches[0]->vertices[i].colour, 0x7F00FF7Fu);
}

TEST_F(SpriteTest, RangesBeyondSixteenBitIndicesAreSplitIntoSeveralBatches) {
    // 16384 quads × 4 vertices = 65536 vertices, the most that 16-bit indices can address, so
    // three more quads spill into a second batch.
    const uint32_t count = 16384 + 3;
    // Extends the drawer's range to cover every record.
    mDraw.h.end = count;
    ParticleSystem system(count, 1.0f);
    Install<StandardDraw>(system, 0, mDraw);
    const auto& batches = Draw(system, count);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->vertexCount, 4 * 16384);
    EXPECT_EQ(batches[1]->vertexCount, 12);
    EXPECT_EQ(batches[0]->indices.back(), 65535);
    // The second batch numbers its vertices from 0 again.
    EXPECT_EQ(batches[1]->indices[0], 0);
}
