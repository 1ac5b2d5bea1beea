// Particle emitter and system assets: read from a written file, systems made
// from them and bursts of them; damaged chunks fail the load.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "Particle/Particle_Layout.h"
#include "Particle/Particle_Main.h"

namespace {

using namespace formtest;

struct ParticleAssets : LoaderTest {
    void SetUp() override {
        LoaderTest::SetUp();
        Particle_ResetAll();
    }
    void TearDown() override {
        Particle_ResetAll();
        Particle_FreeAssets();
        LoaderTest::TearDown();
    }
    static Pack::ParticleEmitterAsset Emitter(const char* name, int32_t mode, float delay) {
        Pack::ParticleEmitterAsset e;
        e.name = name;
        e.mode = mode;
        e.number = 3;
        e.delayMin = e.delayMax = delay;
        e.centreX = 100;
        e.centreY = 50;
        e.width = 20;
        e.height = 10;
        return e;
    }
    // Emitters A (burst, delay 0), B (burst, delay 10), an empty slot and C
    // (stream); system 0 is [A, B], system 1 is [A, B, C].
    static Pack::Game Game() {
        Pack::Game game;
        Pack::ParticleEmitterAsset a = Emitter("A", 1, 0), b = Emitter("B", 1, 10), c = Emitter("C", 0, 0);
        a.colours[0] = 0x80FF0000u;  // alpha 128, blue
        Pack::ParticleEmitterAsset none;
        none.present = false;
        game.particleEmitters = {a, b, none, c};
        game.particleSystems.push_back({"ps_pair", 1, 2, 0, false, {0, 1}});
        game.particleSystems.push_back({"ps_three", 0, 0, 1, true, {0, 1, 3}});
        return game;
    }
};

TEST_F(ParticleAssets, EmittersBringTheirTypesAndSystemsCopyThemLastFirst) {
    ASSERT_TRUE(Load(Write(Game()))) << Error();
    const ParticleEmitter* a = ParticleEmitterAsset_Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ParticleEmitterAsset_Get(2), nullptr);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(a->xmin, 90.0f);
    EXPECT_EQ(a->xmax, 110.0f);
    EXPECT_EQ(a->ymin, 45.0f);
    EXPECT_EQ(a->ymax, 55.0f);
    const ParticleType* t = ParticleType_Get(a->type);
    EXPECT_FLOAT_EQ(t->alpha1, 128.0f / 255.0f);
    EXPECT_EQ(t->colourMode, 2);
    EXPECT_EQ(static_cast<uint32_t>(t->colour[0]) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ParticleSystemAsset_Find("ps_three"), 1);

    const int32_t s = ParticleSystem_Create(0, -1, true, nullptr);
    const ParticleSystem* ps = ParticleSystem_Get(s);
    ASSERT_EQ(ps->emitterCount, 2);
    EXPECT_STREQ(ps->emitters[0]->name, "B");
    EXPECT_STREQ(ps->emitters[1]->name, "A");
    // A bursts once when made; B at its tenth update; neither again.
    EXPECT_EQ(ps->emitters[1]->count, 3);
    EXPECT_EQ(ps->emitters[0]->count, 0);
    for (int32_t step = 1; step <= 12; ++step) {
        ParticleSystem_Update(s);
        EXPECT_EQ(ps->emitters[0]->count, step >= 10 ? 3 : 0) << "step " << step;
        EXPECT_EQ(ps->emitters[1]->count, 3);
    }

    // A burst of a three-emitter asset into a system with one emitter makes
    // two more; the particles land in emitters that keep their settings.
    const int32_t target = ParticleSystem_New(-1, true, nullptr);
    ParticleEmitter_Create(target);
    ParticleSystem_BurstAsset(target, 1, 1000, 0);
    const ParticleSystem* pt = ParticleSystem_Get(target);
    ASSERT_EQ(pt->emitterCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pt->emitters[i]->count, 3) << i;
        EXPECT_EQ(pt->emitters[i]->mode, -1) << i;
        EXPECT_GE(pt->emitters[i]->particles[0]->x, 1090.0f) << i;
    }
}

// The same file with its system chunk moved in front of its emitter chunk:
// the two are swapped and the record offsets of each list follow the move.
std::vector<uint8_t> SystemsFirst(const std::vector<uint8_t>& file) {
    const uint32_t psem = ChunkBody(file, FormLayout::Tag::PSEM) - 8, psys = ChunkBody(file, FormLayout::Tag::PSYS) - 8;
    const uint32_t semSize = 8 + ReadU32(file, psem + 4), sysSize = 8 + ReadU32(file, psys + 4);
    EXPECT_EQ(psem + semSize, psys);  // written next to each other
    std::vector<uint8_t> out(file.begin(), file.begin() + psem);
    out.insert(out.end(), file.begin() + psys, file.begin() + psys + sysSize);
    out.insert(out.end(), file.begin() + psem, file.begin() + psem + semSize);
    out.insert(out.end(), file.begin() + psys + sysSize, file.end());
    auto shift = [&out](uint32_t chunk, int64_t by) {
        for (uint32_t i = 0, n = ReadU32(out, chunk + 12); i < n; ++i) {
            const uint32_t at = chunk + 16 + 4 * i, offset = ReadU32(out, at);
            if (offset != 0) WriteU32(out, at, static_cast<uint32_t>(offset + by));
        }
    };
    shift(psem, -static_cast<int64_t>(semSize));
    shift(psem + sysSize, sysSize);
    return out;
}

TEST_F(ParticleAssets, SystemsMayComeBeforeTheirEmitters) {
    const std::vector<uint8_t> bytes = SystemsFirst(Write(Game()));
    ASSERT_LT(ChunkBody(bytes, FormLayout::Tag::PSYS), ChunkBody(bytes, FormLayout::Tag::PSEM));
    ASSERT_TRUE(Load(bytes)) << Error();
    const int32_t s = ParticleSystem_Create(1, -1, true, nullptr);
    const ParticleSystem* ps = ParticleSystem_Get(s);
    ASSERT_EQ(ps->emitterCount, 3);
    EXPECT_STREQ(ps->emitters[0]->name, "C");
    EXPECT_STREQ(ps->emitters[2]->name, "A");
}

TEST_F(ParticleAssets, DamagedChunksFailTheLoadWithOneMessage) {
    const std::vector<uint8_t> good = Write(Game());
    const uint32_t psem = ChunkBody(good, FormLayout::Tag::PSEM), psys = ChunkBody(good, FormLayout::Tag::PSYS);
    const uint32_t system0 = ReadU32(good, psys + 8);
    namespace S = FormLayout::ParticleSystemRecord;
    const struct {
        const char* what;
        uint32_t at, value;
        const char* message;
    } cases[] = {
        {"emitter count", psem + 4, 0x40000000u, "particle emitter count does not fit"},
        {"emitter offset", psem + 8, 0xFFFFFFF0u, "particle emitter record 0 at offset"},
        {"system offset 0", psys + 8, 0, "particle system record 0 at offset 0"},
        {"emitter index", system0 + S::Emitters + 4, 2000, "names emitter 2000 of 4"},
        {"emitter count of a system", system0 + S::EmitterCount, 0x10000000u, "emitters past the end"},
        {"system name", system0 + S::Name, 0xFFFFFF00u, "particle system name"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        WriteU32(bytes, c.at, c.value);
        EXPECT_FALSE(Load(bytes)) << c.what;
        EXPECT_NE(Error().find(c.message), std::string::npos) << c.what << ": " << Error();
        GameFile_ClearError();
    }
}

}  // namespace
