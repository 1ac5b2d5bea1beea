// Fuzz target: any bytes as a skeleton's atlas text and JSON (split at the
// first NUL; without one, the same bytes as both). Whatever reads is posed,
// animated, bounded and clipped once; nothing may crash or leak.
#include "Animation/SkeletonRuntime.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The reader's one line per file for attachments it skips is dropped.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetSystemLog(&fuzz::DropLogLine);
    ConsoleOutputHook = &fuzz::DropLogLine;
    return 0;
}

// The skeleton, its data and the atlas are built and freed within one call. Inputs longer than 64
// KiB are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    // Only the first NUL splits: "a", NUL, "b", NUL, "c" gives the atlas text "a" and a JSON text
    // that still holds the second NUL.
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const std::string atlasText = nul ? std::string(text, nul) : std::string(text, size);
    const std::string json = nul ? std::string(nul + 1, text + size) : std::string(text, size);
    std::string error;
    skel::Atlas* atlas = skel::Atlas_Create(atlasText.data(), static_cast<int32_t>(atlasText.size()), "", nullptr, &error);
    skel::SkeletonData* skeletonData =
        skel::ReadSkeletonJson(json.data(), static_cast<int32_t>(json.size()), atlas, &error);
    // Null means the JSON was refused; then only the atlas is left to free.
    if (skeletonData) {
        // The low bit of the size picks the y direction, so 7 bytes run with y down and 8 without.
        // It is set again for each skeleton because the setting is not part of the skeleton and
        // would otherwise carry over from the input before.
        skel::SetYDown((size & 1) != 0);
        skel::Skeleton skeleton(skeletonData);
        skel::AnimationStateData stateData(skeletonData);
        skel::AnimationState state(&stateData);
        // Each animation in turn takes over track 0, looping, and moves on 0.3 s. The skeleton is
        // not reset in between, so a later animation is applied on top of the pose the earlier
        // ones left.
        for (const auto& animation : skeletonData->animations) {
            state.SetAnimation(0, animation.get(), true);
            state.Update(0.3f);
            state.Apply(skeleton);
        }
        // Bounds, clipping and mesh vertices below are worked out from the bones' world
        // transforms, so this must follow the last Apply.
        skeleton.UpdateWorldTransform();
        skel::SkeletonBounds bounds;
        bounds.Update(skeleton, true);
        bounds.ContainsPoint(0, 0);
        bounds.IntersectsSegment(-10, -10, 10, 10);
        skel::SkeletonClipping clipping;
        std::vector<float> world;
        // Draw order matters: a clipping attachment opens a clip that acts on the slots after it,
        // so meshes drawn earlier are posed but not clipped.
        for (skel::Slot* slot : skeleton.drawOrder) {
            if (!slot->attachment) continue;
            if (slot->attachment->type == skel::ATTACHMENT_CLIPPING) {
                clipping.ClipStart(*slot, static_cast<skel::ClippingAttachment*>(slot->attachment));
            } else if (slot->attachment->type == skel::ATTACHMENT_MESH) {
                auto* mesh = static_cast<skel::MeshAttachment*>(slot->attachment);
                // The length counts floats, not x, y pairs, and ComputeWorldVertices writes that
                // many, so the buffer is resized for each mesh first.
                world.assign(static_cast<size_t>(mesh->worldVerticesLength), 0.0f);
                mesh->ComputeWorldVertices(*slot, world.data());
                if (clipping.IsClipping())
                    clipping.ClipTriangles(world.data(), mesh->triangles.data(),
                                           static_cast<int32_t>(mesh->triangles.size()), mesh->uvs.data());
            }
            clipping.ClipEnd(*slot);
        }
        // Closes a clip whose end slot never came up in the loop.
        clipping.ClipEnd();
    }
    // Deleted only after the block above has destroyed the skeleton and animation state that point
    // into it. The atlas goes last, as the data was read against it.
    delete skeletonData;
    skel::Atlas_Dispose(atlas);
    return 0;
}
