// The particle assets of the data file: emitter assets (PSEM, each with its
// own particle type) and system assets (PSYS); systems made from them, the
// one-shot burst of an asset, and the embedded images that replace the
// built-in shapes.
#include "Particle/Particle_Main.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Particle/Particle_Layout.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_EmbeddedImage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace FormView;

namespace {

// Reads the emitter and system lists of the data file into tables and builds live particle systems
// from them. Both loaders check their whole list before they fill a table, and
// Particle_CheckSystemAssets later ties the two tables together. ParticleSystem_Create copies
// emitter assets into live emitters and may fire them at once; ParticleSystem_BurstAsset emits
// straight from the assets through emitters of an existing system. Live emitters share the name
// pointers of the assets and refer to the loaded particle types by index.
constexpr uint32_t kEmitterRecordSize = FormLayout::ParticleEmitterRecord::RecordSize;
// The header ends where the list of emitter indices begins, so that offset serves as its size.
constexpr uint32_t kSystemHeaderSize = FormLayout::ParticleSystemRecord::Emitters;

// Indexed by position in the chunk's list; a slot is null where the list has a zero offset.
// s_emitterNames runs parallel and owns the texts that the assets point to.
std::vector<ParticleEmitter*> s_emitterAssets;
std::vector<char*> s_emitterNames;
std::vector<ParticleSystemAsset*> s_systemAssets;
// Borrowed pointers: they are dropped, not freed, by Particle_FreeAssets.
void* s_shapeImages[kParticleShapeCount] = {};

// The position is the shape number that Particle_ShapeImage takes, so the order must not change: 0
// is the pixel, 13 the snow.
const char* const kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare",    "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// Null stays null, so code that uses an asset's name has to test it.
char* CopyText(const char* text) { return text ? MemoryManager::StrDup(text) : nullptr; }

// The chunk's list: count and offsets, each record of at least `minimum`
// bytes inside the file. False (reported) on damage.
bool CheckList(const uint8_t* body, uint32_t size, const char* what, uint32_t minimum, bool zeroAllowed) {
    // The size test comes first so that size - 8 cannot wrap and the count can be read. A chunk of
    // 20 bytes has 12 after its header, room for three offsets.
    if (size < 8 || !CountFits(U32(body + 4), 4, size - 8)) {
        GameFile_Error("Damaged game file: %s count does not fit in its chunk (%u bytes)", what, size);
        return false;
    }
    const uint32_t count = U32(body + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 8 + 4 * i);
        // An empty entry still counts, so the indices after it do not shift.
        if (offset == 0 && zeroAllowed) continue;
        if (offset == 0 || !Fits(offset, minimum, g_GameFileSize)) {
            GameFile_Error("Damaged game file: %s record %u at offset %u lies outside the file", what, i, offset);
            return false;
        }
    }
    return true;
}

// e->name is the same pointer as the entry in s_emitterNames, so it is freed once, through that
// list. The structs come from calloc and go to std::free, the texts go back to the memory manager.
void FreeEmitterAssets() {
    for (ParticleEmitter* e : s_emitterAssets) std::free(e);
    for (char* n : s_emitterNames) MemoryManager::Free(n);
    s_emitterAssets.clear();
    s_emitterNames.clear();
}

// Two allocators again: the name is the memory manager's, the index list and the struct come from
// calloc.
void FreeSystemAssets() {
    for (ParticleSystemAsset* a : s_systemAssets) {
        if (!a) continue;
        MemoryManager::Free(a->name);
        std::free(a->emitters);
        std::free(a);
    }
    s_systemAssets.clear();
}

}  // namespace

bool Particle_LoadEmitters(uint8_t* body, uint32_t size, uint8_t*) {
    // The old table goes before the check, so a refused chunk leaves no emitter assets, not the
    // earlier ones.
    FreeEmitterAssets();
    if (!CheckList(body, size, "particle emitter", kEmitterRecordSize, true)) return false;
    const uint32_t count = U32(body + 4);
    // Names first, so that damage leaves no half-read table.
    std::vector<const char*> names(count, nullptr);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t offset = U32(body + 8 + 4 * i);
        if (offset != 0) names[i] = GameFile_Text(U32(g_pGameFileBase + offset), "particle emitter name", &ok);
    }
    if (!ok) return false;
    s_emitterAssets.assign(count, nullptr);
    s_emitterNames.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 8 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* r = g_pGameFileBase + offset;
        auto f = [&](uint32_t at) { return F32(r + at); };
        auto n = [&](uint32_t at) { return I32(r + at); };
        auto b = [&](uint32_t at) { return U32(r + at) != 0; };
        // Each emitter asset gets a particle type of its own. The record fills its fields
        // directly, and the emitter keeps only the index.
        const int32_t index = ParticleType_Create();
        ParticleType* t = ParticleType_Get(index);
        t->sprite = n(72);
        t->shape = n(76);
        // The record holds the frame as a float, as it does the two life limits below.
        t->frame = Particle_Trunc(f(80));
        t->animate = b(84);
        t->stretch = b(88);
        t->random = b(92);
        t->size_xmin = f(128);
        t->size_xmax = f(132);
        t->size_ymin = f(136);
        t->size_ymax = f(140);
        t->size_xincr = f(144);
        t->size_yincr = f(148);
        t->size_xwiggle = f(152);
        t->size_ywiggle = f(156);
        t->xscale = f(120);
        t->yscale = f(124);
        t->life_min = Particle_Trunc(f(112));
        t->life_max = Particle_Trunc(f(116));
        t->death_type = n(220);
        t->death_number = n(224);
        t->step_type = n(228);
        t->step_number = n(232);
        t->speed_min = f(160);
        t->speed_max = f(164);
        t->speed_incr = f(168);
        t->speed_wiggle = f(172);
        t->grav_amount = f(176);
        t->grav_dir = f(180);
        t->dir_min = f(184);
        t->dir_max = f(188);
        t->dir_incr = f(192);
        t->dir_wiggle = f(196);
        t->ang_min = f(200);
        t->ang_max = f(204);
        t->ang_incr = f(208);
        t->ang_wiggle = f(212);
        t->ang_relative = b(216);
        t->colourMode = 2;
        for (int k = 0; k < 3; ++k) t->colour[k] = n(96 + 4 * k);
        // Alpha is the top byte of each colour word: 0x80FFFFFF gives 128 / 255, about 0.502. The
        // colour array keeps the whole word, top byte included.
        t->alpha1 = static_cast<float>(U32(r + 96) >> 24) / 255.0f;
        t->alpha2 = static_cast<float>(U32(r + 100) >> 24) / 255.0f;
        t->alpha3 = static_cast<float>(U32(r + 104) >> 24) / 255.0f;
        t->additive = b(108);

        // Zeroed memory, so fields that the record does not supply start at 0.
        auto* e = static_cast<ParticleEmitter*>(std::calloc(1, sizeof(ParticleEmitter)));
        s_emitterNames[i] = CopyText(names[i]);
        e->name = s_emitterNames[i];
        e->enabled = b(4);
        e->mode = n(8);
        e->number = f(12);
        e->relative = b(16);
        e->delayMin = f(20);
        e->delayMax = f(24);
        e->delayUnit = n(28);
        e->intervalMin = f(32);
        e->intervalMax = f(36);
        e->intervalUnit = n(40);
        e->distribution = n(44);
        e->shape = n(48);
        // The record gives a centre and a size, the emitter wants edges: cx = 100 and w = 40
        // become xmin = 80 and xmax = 120.
        const float cx = f(52), cy = f(56), w = f(60), h = f(64);
        e->xmin = cx - w / 2.0f;
        e->xmax = cx + w / 2.0f;
        e->ymin = cy - h / 2.0f;
        e->ymax = cy + h / 2.0f;
        e->type = index;
        s_emitterAssets[i] = e;
    }
    return true;
}

// Checks every record, then builds, so damage found here leaves an empty table. Whether the
// emitter indices name real emitters is left to Particle_CheckSystemAssets.
bool Particle_LoadSystems(uint8_t* body, uint32_t size, uint8_t*) {
    FreeSystemAssets();
    // A record offset of 0 is not written by the packer: it is damage here.
    if (!CheckList(body, size, "particle system", kSystemHeaderSize, false)) return false;
    const uint32_t count = U32(body + 4);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint8_t* r = g_pGameFileBase + U32(body + 8 + 4 * i);
        const uint32_t offset = static_cast<uint32_t>(r - g_pGameFileBase);
        const uint32_t n = U32(r + 20);
        // CheckList has already shown that the header fits at this offset, so the subtraction
        // cannot wrap.
        if (!CountFits(n, 4, g_GameFileSize - offset - kSystemHeaderSize)) {
            GameFile_Error("Damaged game file: particle system %u has %u emitters past the end of the file", i, n);
            ok = false;
            break;
        }
        GameFile_Text(U32(r), "particle system name", &ok);
    }
    if (!ok) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = g_pGameFileBase + U32(body + 8 + 4 * i);
        auto* a = static_cast<ParticleSystemAsset*>(std::calloc(1, sizeof(ParticleSystemAsset)));
        bool textOk = true;
        a->name = CopyText(GameFile_Text(U32(r), "particle system name", &textOk));
        a->xorigin = I32(r + 4);
        a->yorigin = I32(r + 8);
        a->drawOrder = I32(r + 12);
        a->globalSpace = U32(r + 16) != 0;
        // Taken before push_back, so it equals the slot the asset is about to get.
        a->index = static_cast<int32_t>(s_systemAssets.size());
        a->emitterCount = I32(r + 20);
        // The extra element keeps the request above zero bytes for a system without emitters.
        a->emitters = static_cast<int32_t*>(std::calloc(static_cast<size_t>(a->emitterCount) + 1, sizeof(int32_t)));
        for (int32_t k = 0; k < a->emitterCount; ++k) a->emitters[k] = I32(r + kSystemHeaderSize + 4 * k);
        s_systemAssets.push_back(a);
    }
    return true;
}

// The emitter indices of the system assets name emitter assets. Checked once
// every chunk is read: the two chunks may come in either order.
bool Particle_CheckSystemAssets() {
    for (const ParticleSystemAsset* a : s_systemAssets)
        for (int32_t k = 0; k < a->emitterCount; ++k) {
            // As unsigned, a negative index fails the same test: -1 becomes 4294967295. An index
            // that names an empty slot passes, so users of the table still test for null.
            const auto e = static_cast<uint32_t>(a->emitters[k]);
            if (e >= s_emitterAssets.size()) {
                GameFile_Error("Damaged game file: particle system %d names emitter %u of %zu", a->index, e,
                               s_emitterAssets.size());
                return false;
            }
        }
    return true;
}

bool ParticleSystemAsset_Exists(int32_t index) { return ParticleSystemAsset_Get(index) != nullptr; }

ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(s_systemAssets.size())) return nullptr;
    return s_systemAssets[index];
}

int32_t ParticleSystemAsset_Count() { return static_cast<int32_t>(s_systemAssets.size()); }

// Null also for an index in range whose slot is empty.
ParticleEmitter* ParticleEmitterAsset_Get(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(s_emitterAssets.size())) return nullptr;
    return s_emitterAssets[index];
}

void Particle_FreeAssets() {
    FreeEmitterAssets();
    FreeSystemAssets();
    for (void*& image : s_shapeImages) image = nullptr;
}

void Particle_FindShapeImages() {
    for (int32_t i = 0; i < kParticleShapeCount; ++i) {
        EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[i], true);
        // A missing image leaves null, which Particle_ShapeImage also answers for a shape out of
        // range.
        s_shapeImages[i] = image ? image->entry : nullptr;
    }
}

void* Particle_ShapeImage(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount ? s_shapeImages[shape] : nullptr;
}

// With an element, layerId is not used; without one, the system goes on that layer.
int32_t ParticleSystem_Create(int32_t asset, int32_t layerId, bool persistent, CLayerParticleSystemElement* element) {
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    int32_t system;
    if (element) {
        system = ParticleSystem_New(-1, persistent, element);
    } else {
        system = ParticleSystem_CreateOnLayer(layerId, persistent);
        if (system == -1) return -1;
    }
    // An unknown asset is no failure: the caller gets the system without emitters.
    if (!a) return system;
    ParticleSystem* s = ParticleSystem_Get(system);
    s->asset = asset;
    s->oldToNew = a->drawOrder == 0;
    s->globalSpace = a->globalSpace;
    // Walks the list backwards, so of three asset emitters the last becomes live emitter 0.
    // ParticleSystem_BurstAsset uses the same order.
    for (int32_t k = a->emitterCount - 1; k >= 0; --k) {
        const ParticleEmitter* src = ParticleEmitterAsset_Get(a->emitters[k]);
        if (!src) continue;
        const int32_t index = ParticleEmitter_Create(system);
        ParticleEmitter* e = ParticleEmitter_Get(system, index);
        // Shares the pointer, so it holds only as long as the emitter assets stay loaded.
        e->name = src->name;
        e->enabled = src->enabled;
        e->mode = src->mode;
        e->number = src->number;
        e->relative = src->relative;
        e->distribution = src->distribution;
        e->shape = src->shape;
        e->xmin = src->xmin;
        e->xmax = src->xmax;
        e->ymin = src->ymin;
        e->ymax = src->ymax;
        e->type = src->type;
        e->delayMin = static_cast<float>(src->delayMin);
        e->delayMax = static_cast<float>(src->delayMax);
        e->delayUnit = src->delayUnit;
        e->delayRemaining = Particle_DrawRange(e->delayMin, e->delayMax, e->delayUnit);
        e->intervalMin = static_cast<float>(src->intervalMin);
        e->intervalMax = static_cast<float>(src->intervalMax);
        e->intervalUnit = src->intervalUnit;
        e->intervalRemaining = Particle_DrawRange(e->intervalMin, e->intervalMax, e->intervalUnit);
        // A disabled emitter is still created and filled in, so it can be enabled later; it just
        // emits nothing now.
        if (!e->enabled) continue;
        // With mode 0, or with delay left, nothing is emitted here.
        if (e->mode != 0 && e->delayRemaining <= 0.0)
            ParticleEmitter_Emit(system, index, e->shape, e->distribution, e->type, e->xmin, e->ymin,
                                 e->xmax - e->xmin, e->ymax - e->ymin, e->number);
    }
    return system;
}

void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        Console_Output("part_particles_burst :: particle system does not exist!\n");
        return;
    }
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (!a) {
        Console_Output("part_particles_burst :: particle system asset does not exist!\n");
        return;
    }
    // Enabled emitters of the system are used first and new ones make up the difference. If only
    // emitter 2 is enabled and the asset has 3, the list is 2 followed by two new indices.
    std::vector<int32_t> collected;
    for (int32_t i = 0; i < s->emitterCount; ++i)
        if (s->emitters[i]->enabled) collected.push_back(i);
    while (static_cast<int32_t>(collected.size()) < a->emitterCount) collected.push_back(ParticleEmitter_Create(system));
    for (int32_t i = 0; i < a->emitterCount; ++i) {
        const ParticleEmitter* src = ParticleEmitterAsset_Get(a->emitters[a->emitterCount - 1 - i]);
        // A skipped asset emitter leaves its collected[i] unused, so the pairing of the later ones
        // does not shift.
        if (!src || !src->enabled) continue;
        // x and y move the region; its width and height stay those of the asset.
        ParticleEmitter_Emit(system, collected[i], src->shape, src->distribution, src->type, src->xmin + x,
                             src->ymin + y, src->xmax - src->xmin, src->ymax - src->ymin, src->number);
    }
}

// The first asset in table order wins when names repeat; a null name gives -1.
int32_t ParticleSystemAsset_Find(const char* name) {
    for (const ParticleSystemAsset* a : s_systemAssets)
        if (a && a->name && name && std::strcmp(a->name, name) == 0) return a->index;
    return -1;
}
