// Instances: sprite and mask, image index and frame count, scale and angle
// with the simple-draw flag, the bounding box, skeleton collision shapes,
// the coupled motion variables, friction and gravity, following a path and
// building a physics body. All motion arithmetic is single precision.
#include "Instance/Instance_Types.h"
#include "Debug/Profiler.h"

#include "Animation/Animation_Skeleton.h"
#include "Base/Run_Main.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Collision.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kRadToDeg = 180.0f / 3.1415927f;

// The nearest integer (ties to even) when within 0.0001 of it.
inline float Snap(float value) {
    const float n = std::nearbyintf(value);
    return std::fabs(value - n) < 0.0001f ? n : value;
}

// Direction and speed from hspeed and vspeed.
void DirectionFromComponents(CInstance* instance) {
    const float h = instance->i_hspeed;
    const float v = instance->i_vspeed;
    instance->i_direction = Instance_DirectionOf(h, v);
    instance->DirectionStored();
    instance->i_speed = Snap(std::sqrt(h * h + v * v));
}

// hspeed and vspeed from direction and speed.
void ComponentsFromPolar(CInstance* instance) {
    const float radians = instance->GetDirection() * INSTANCE_DEG_TO_RAD;
    instance->i_hspeed = Snap(std::cos(radians) * instance->i_speed);
    instance->i_vspeed = Snap(-std::sin(radians) * instance->i_speed);
}

// The components from polar at speed 0, as ComponentsFromPolar gives them:
// cos(r) * 0 and -sin(r) * 0, snapped, i.e. zeros carrying the signs of
// cos r and -sin r. Over one turn those signs follow from where r lies
// (every float r from -0 to below 2 pi was checked against cos and sin);
// elsewhere the functions are called.
void ZeroComponents(CInstance* instance) {
    constexpr float kAboveHalfPi = 0x1.921fb6p+0f;         // the first float past pi / 2
    constexpr float kBelowPi = 0x1.921fb4p+1f;             // the last float before pi
    constexpr float kBelowThreeHalvesPi = 0x1.2d97c6p+2f;  // the last float before 3 pi / 2
    constexpr float kBelowTwoPi = 0x1.921fb4p+2f;          // the last float before 2 pi
    const float r = instance->GetDirection() * INSTANCE_DEG_TO_RAD;
    if (!(r >= 0.0f && r <= kBelowTwoPi)) {
        ComponentsFromPolar(instance);
        return;
    }
    const bool cosNegative = r >= kAboveHalfPi && r <= kBelowThreeHalvesPi;
    // sin(+0) is +0, so -sin(+0) * 0 is -0; sin(-0) gives +0.
    const bool sinPositive = (r > 0.0f && r <= kBelowPi) || (r == 0.0f && !std::signbit(r));
    instance->i_hspeed = cosNegative ? -0.0f : 0.0f;
    instance->i_vspeed = sinPositive ? -0.0f : 0.0f;
}

inline void Touch(CInstance* instance) {
    instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
    instance->MarkCollisionDirty();
}

inline bool MaskSet(const CInstance* instance) { return instance->i_maskindex >= 0; }

inline bool MaskIsSkeleton(const CInstance* instance) {
    const CSprite* mask = Sprite_Data(instance->i_maskindex);
    return mask && mask->m_collisionKind == SPRITE_COLLISION_SKELETON;
}

inline float Round(float value) { return std::nearbyintf(value); }

}  // namespace

float Instance_DirectionOf(float h, float v) {
    float direction;
    if (h == 0.0f) {
        direction = v > 0.0f ? 270.0f : v < 0.0f ? 90.0f : 0.0f;
    } else {
        const float a = std::atan2(v, h) * kRadToDeg;
        direction = a > 0.0f ? 360.0f - a : -a;
    }
    // The remainder by 360 of anything smaller is the value itself (the
    // direction lies in 0..360 here); the division is only made beyond.
    direction = Snap(direction);
    return std::fabs(direction) < 360.0f ? direction : std::fmod(direction, 360.0f);
}

// ---------------------------------------------------------------------------
// Sprite and mask

void CInstance::SetSpriteIndex(int32_t sprite) {
    if (sprite == i_spriteindex) return;
    i_lastImageNumber = -1.0f;
    i_spriteindex = sprite;
    delete m_pSkeletonAnim;
    m_pSkeletonAnim = nullptr;
    int32_t frames = 0;
    if (CSprite* data = Sprite_Data(sprite)) {
        frames = data->m_numb;
        GetSkeletonAnimation();
        if (static_cast<float>(frames) <= std::trunc(i_imageindex)) {
            float start;
            if (Sprite_GetFirstFrameKeyStart(data, &start)) i_sequencePos = start;
            i_imageindex = 0.0f;
        }
    } else if (0.0f <= std::trunc(i_imageindex)) {
        i_imageindex = 0.0f;
    }
    i_pendingFrames = 0.0f;
    Touch(this);
}

void CInstance::SetMaskIndex(int32_t sprite) {
    if (sprite == i_maskindex) return;
    i_maskindex = sprite;
    Touch(this);
}

bool CInstance::ValidateSkeletonAnimation() {
    if (!m_pSkeletonAnim) return false;
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    if (!sprite || sprite->m_type != SPRITE_TYPE_SKELETON) {
        delete m_pSkeletonAnim;
        m_pSkeletonAnim = nullptr;
        return false;
    }
    return true;
}

CSkeletonInstance* CInstance::GetSkeletonAnimation() {
    ValidateSkeletonAnimation();
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    if (sprite && sprite->m_type == SPRITE_TYPE_SKELETON && !m_pSkeletonAnim)
        m_pSkeletonAnim = new CSkeletonInstance(sprite->m_pSkeletonData);
    return m_pSkeletonAnim;
}

float CInstance::GetImageNumber() {
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    if (!sprite) return 0.0f;
    if (sprite->m_type == SPRITE_TYPE_SKELETON) {
        CSkeletonInstance* skeleton = GetSkeletonAnimation();
        return skeleton ? skeleton->GetTrackFrame(0, sprite) : 0.0f;
    }
    return static_cast<float>(sprite->m_numb);
}

float CInstance::GetImageIndex() {
    if (m_objectKind != OBJECT_KIND_INSTANCE) return 0.0f;
    if (!ValidateSkeletonAnimation()) return i_imageindex;
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    const float n = sprite->m_type == SPRITE_TYPE_SKELETON ? m_pSkeletonAnim->GetTrackFrame(0, sprite)
                                                           : static_cast<float>(sprite->m_numb);
    if (n > 0.0f) {
        if (i_lastImageNumber > 0.0f && i_lastImageNumber != n) {
            const float ratio = n / i_lastImageNumber;
            i_imageindex *= ratio;
            m_pSkeletonAnim->m_lastPosition *= ratio;
        }
        i_lastImageNumber = n;
    }
    return i_imageindex;
}

void CInstance::UpdateSimpleDraw() {
    if (i_imagescalex == 1.0f && i_imagescaley == 1.0f && i_imageangle == 0.0f && i_imageblend == 0xFFFFFF &&
        i_imagealpha == 1.0f)
        m_Instflags |= INSTANCE_SIMPLE_DRAW;
    else
        m_Instflags &= ~INSTANCE_SIMPLE_DRAW;
}

void CInstance::SetImageXScale(float value) {
    if (value == i_imagescalex) return;
    i_imagescalex = value;
    UpdateSimpleDraw();
    Touch(this);
}

void CInstance::SetImageYScale(float value) {
    if (value == i_imagescaley) return;
    i_imagescaley = value;
    UpdateSimpleDraw();
    Touch(this);
}

void CInstance::SetImageAngle(float value) {
    if (value == i_imageangle) return;
    i_imageangle = value;
    UpdateSimpleDraw();
    Touch(this);
}

// ---------------------------------------------------------------------------
// Skeleton collision shapes

CSkeletonInstance* CInstance::SyncMaskSkeleton() {
    if (!MaskSet(this)) {
        if (m_pMaskSkeletonAnim) {
            delete m_pMaskSkeletonAnim;
            m_pMaskSkeletonAnim = nullptr;
            Touch(this);
        }
        return nullptr;
    }
    const CSprite* mask = Sprite_Data(i_maskindex);
    const bool skeleton = mask && mask->m_collisionKind == SPRITE_COLLISION_SKELETON;
    if (skeleton && m_pMaskSkeletonAnim && mask->m_pSkeletonData &&
        m_pMaskSkeletonAnim->m_pSkeletonData == mask->m_pSkeletonData->m_pSkeletonData)
        return m_pMaskSkeletonAnim;
    if (m_pMaskSkeletonAnim) {
        delete m_pMaskSkeletonAnim;
        m_pMaskSkeletonAnim = nullptr;
        Touch(this);
    }
    if (!skeleton) return nullptr;
    m_pMaskSkeletonAnim = new CSkeletonInstance(mask->m_pSkeletonData);
    Touch(this);
    return m_pMaskSkeletonAnim;
}

CSkeletonInstance* CInstance::GetCollisionSkeleton() {
    if (MaskSet(this)) return SyncMaskSkeleton();
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    return sprite && sprite->m_collisionKind == SPRITE_COLLISION_SKELETON ? GetSkeletonAnimation() : nullptr;
}

float CInstance::GetSkeletonFrame(bool consume) {
    if (MaskSet(this) && MaskIsSkeleton(this)) return 0.0f;
    float frame = i_imageindex;
    if (consume) {
        frame += i_pendingFrames;
        i_pendingFrames = 0.0f;
    }
    return frame;
}

bool CInstance::HasSkeletonCollision() {
    if (MaskSet(this)) return MaskIsSkeleton(this);
    if (!ValidateSkeletonAnimation()) return false;
    const CSprite* sprite = Sprite_Data(i_spriteindex);
    return sprite && sprite->m_collisionKind == SPRITE_COLLISION_SKELETON;
}

void CInstance::RefreshCollisionShape(bool updateTree) {
    SyncMaskSkeleton();
    if (m_Instflags & INSTANCE_BBOX_DIRTY) {
        Compute_BoundingBox(this, updateTree);
        return;
    }
    if (!HasSkeletonCollision()) return;
    CSkeletonInstance* skeleton;
    float frame;
    if (MaskSet(this)) {
        skeleton = SyncMaskSkeleton();
        frame = 0.0f;
    } else {
        skeleton = m_pSkeletonAnim;
        frame = i_imageindex + i_pendingFrames;
        i_pendingFrames = 0.0f;
    }
    if (skeleton && skeleton->Update(nullptr, Sprite_Data(Instance_CollisionSprite(this)), frame, i_x, i_y,
                                     i_imagescalex, i_imagescaley, i_imageangle))
        Compute_BoundingBox(this, updateTree);
}

// ---------------------------------------------------------------------------
// Bounding box

void Compute_BoundingBox(CInstance* instance, bool updateTree) {
    ProfileScope profile(kProfComputeBoundingBox);
    const InstanceBBox old = instance->i_bbox;
    InstanceBBox& box = instance->i_bbox;
    const float x = instance->i_x;
    const float y = instance->i_y;
    const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(instance));
    CSkeletonInstance* maskSkeleton = instance->SyncMaskSkeleton();
    CSkeletonInstance* spriteSkeleton = nullptr;
    if (MaskSet(instance)) {
        spriteSkeleton = instance->SyncMaskSkeleton();
    } else {
        spriteSkeleton = instance->GetSkeletonAnimation();
        if (!sprite || sprite->m_collisionKind != SPRITE_COLLISION_SKELETON) spriteSkeleton = nullptr;
    }

    if (maskSkeleton || spriteSkeleton) {
        CSkeletonInstance* skeleton = maskSkeleton ? maskSkeleton : spriteSkeleton;
        CInstance* const previous = g_pCurrentSkeletonInstance;
        g_pCurrentSkeletonInstance = maskSkeleton ? nullptr : instance;
        float frame;
        if (MaskSet(instance) && MaskIsSkeleton(instance)) {
            frame = 0.0f;
        } else {
            frame = instance->i_imageindex;
            if (!maskSkeleton) {
                frame += instance->i_pendingFrames;
                instance->i_pendingFrames = 0.0f;
            }
        }
        InstanceBBox bounds;
        const bool found = skeleton->GetBoundingBox(&bounds, frame, x, y, instance->i_imagescalex,
                                                    instance->i_imagescaley, instance->i_imageangle);
        g_pCurrentSkeletonInstance = previous;
        if (found) {
            box = bounds;
            instance->m_Instflags |= INSTANCE_PRECISE;
        } else {
            box = InstanceBBox{x, y, x, y};
            instance->m_Instflags &= ~INSTANCE_PRECISE;
            updateTree = false;
        }
    } else if (!sprite) {
        box = InstanceBBox{x, y, x, y};
        instance->m_Instflags &= ~INSTANCE_PRECISE;
        updateTree = false;
    } else {
        const float xs = instance->i_imagescalex;
        const float ys = instance->i_imagescaley;
        const float ox = static_cast<float>(sprite->m_xOrigin);
        const float oy = static_cast<float>(sprite->m_yOrigin);
        const float L = sprite->m_bboxLeft, T = sprite->m_bboxTop, R = sprite->m_bboxRight, B = sprite->m_bboxBottom;
        if (instance->i_imageangle == 0.0f) {
            if (sprite->NineSliceEnabled()) {
                float l, t, r, b;
                sprite->GetScaledBBox(xs, ys, &l, &t, &r, &b);
                box = InstanceBBox{x + l, y + t, x + r, y + b};
            } else {
                float left = x + xs * (L - ox);
                float right = left + xs * (R - L + 1.0f);
                if (g_IntegerCollision) {
                    left = Round(left);
                    right = Round(right);
                }
                if (left > right) std::swap(left, right);
                float top = y + ys * (T - oy);
                float bottom = top + ys * (B - T + 1.0f);
                if (g_IntegerCollision) {
                    top = Round(top);
                    bottom = Round(bottom);
                }
                if (top > bottom) std::swap(top, bottom);
                if (g_IntegerCollision) {
                    right -= 1.0f;
                    bottom -= 1.0f;
                }
                box = InstanceBBox{left, top, right, bottom};
            }
        } else {
            float lx0, lx1, ly0, ly1;
            if (sprite->NineSliceEnabled()) {
                sprite->GetScaledBBox(xs, ys, &lx0, &ly0, &lx1, &ly1);
                if (g_IntegerCollision) {
                    lx1 += 1.0f;
                    ly1 += 1.0f;
                }
            } else {
                lx0 = xs * (std::min(L, R) - ox);
                lx1 = xs * (std::max(L, R) - ox + 1.0f);
                ly0 = ys * (std::min(T, B) - oy);
                ly1 = ys * (std::max(T, B) - oy + 1.0f);
            }
            const float a = instance->i_imageangle * INSTANCE_DEG_TO_RAD;
            const float cs = std::cos(a);
            const float sn = std::sin(a);
            float left = x + std::min(lx0 * cs, lx1 * cs) + std::min(ly0 * sn, ly1 * sn);
            float right = x + std::max(lx0 * cs, lx1 * cs) + std::max(ly0 * sn, ly1 * sn);
            float top = y + std::min(ly0 * cs, ly1 * cs) - std::max(lx0 * sn, lx1 * sn);
            float bottom = y + std::max(ly0 * cs, ly1 * cs) - std::min(lx0 * sn, lx1 * sn);
            if (g_IntegerCollision) {
                left = Round(left);
                top = Round(top);
                right = Round(right) - 1.0f;
                bottom = Round(bottom) - 1.0f;
            }
            box = InstanceBBox{left, top, right, bottom};
        }
        if (sprite->m_collisionKind == SPRITE_COLLISION_PRECISE)
            instance->m_Instflags |= INSTANCE_PRECISE;
        else
            instance->m_Instflags &= ~INSTANCE_PRECISE;
    }

    instance->m_Instflags &= ~INSTANCE_BBOX_DIRTY;
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom)) {
        if (instance->m_pObject)
            RuntimeError_Printf("Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f "
                                "bottom %f left %f right %f\n",
                                instance->i_id, instance->i_objectindex, Object_GetName(instance->i_objectindex),
                                box.top, box.bottom, box.left, box.right);
        else
            RuntimeError_Printf("Attempting to set Instance id %d with Object Index %d with invalid bound top %f "
                                "bottom %f left %f right %f\n",
                                instance->i_id, instance->i_objectindex, box.top, box.bottom, box.left, box.right);
        return;
    }
    if (updateTree) Collision_UpdateInstance(instance, old);
}

// ---------------------------------------------------------------------------
// Motion

void CInstance::SetPosition(float x, float y) {
    // Without a sprite there is no skeleton to look up or make.
    const bool skeleton = (m_pSkeletonAnim || i_spriteindex >= 0) && GetSkeletonAnimation();
    if (!skeleton && x == i_x && y == i_y) return;
    i_x = x;
    i_y = y;
    Touch(this);
}

void CInstance::SetHspeed(float value) {
    if (value == i_hspeed) return;
    i_hspeed = value;
    DirectionFromComponents(this);
    Touch(this);
}

void CInstance::SetVspeed(float value) {
    if (value == i_vspeed) return;
    i_vspeed = value;
    DirectionFromComponents(this);
    Touch(this);
}

void CInstance::SetDirection(float value) {
    float d = std::fmod(value, 360.0f);
    if (d < 0.0f) d += 360.0f;
    i_direction = d;
    DirectionStored();
    ComponentsFromPolar(this);
    Touch(this);
}

void CInstance::SetSpeed(float value) {
    if (value == i_speed) return;
    i_speed = value;
    ComponentsFromPolar(this);
    Touch(this);
}

void CInstance::AddMotion(float direction, float amount) {
    const float radians = direction * INSTANCE_DEG_TO_RAD;
    i_hspeed += amount * std::cos(radians);
    i_vspeed -= amount * std::sin(radians);
    DirectionFromComponents(this);
    Touch(this);
}

void CInstance::ApplyFrictionAndGravity() {
    const float f = i_friction;
    if (f != 0.0f) {
        const float s = i_speed;
        const float n = s > 0.0f ? s - f : s + f;
        if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f)) {
            i_speed = 0.0f;
            i_hspeed = 0.0f;
            i_vspeed = 0.0f;
            Touch(this);
        } else if (s != 0.0f && n != s) {
            i_speed = n;
            ComponentsFromPolar(this);
            Touch(this);
        }
    }
    if (i_gravity != 0.0f) AddMotion(i_gravitydir, i_gravity);
}

// ---------------------------------------------------------------------------
// Paths

InstancePath* CInstance::PathBlock() {
    if (!pPath) pPath = new InstancePath();
    return pPath;
}

void CInstance::SetPathIndex(int32_t index) {
    PathBlock()->i_pathindex = index;
    if (index >= 0) g_PathGiven = true;
}

void CInstance::SetPathPosition(float value) { PathBlock()->i_pathposition = std::clamp(value, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float value) {
    PathBlock()->i_pathpositionprevious = std::clamp(value, 0.0f, 1.0f);
}

void CInstance::StartPath(int32_t path, bool relative, int32_t endAction, float speed, float scale,
                          float orientation) {
    InstancePath* block = PathBlock();
    block->i_pathindex = path;
    if (path < 0) return;
    g_PathGiven = true;
    CPath* data = Path_GetData(path);
    if (!data || data->GetLength() <= 0.0f) {
        block->i_pathindex = -1;
        return;
    }
    const float start = speed < 0.0f ? 1.0f : 0.0f;
    block->i_pathposition = start;
    block->i_pathpositionprevious = start;
    block->i_pathspeed = speed;
    block->i_pathscale = scale;
    if (scale < 0.0f) {
        block->i_pathindex = -1;
        return;
    }
    block->i_pathorientation = orientation;
    block->i_pathend = endAction;
    if (relative) {
        block->i_pathxstart = i_x;
        block->i_pathystart = i_y;
    } else {
        SetPosition(data->XPosition(start), data->YPosition(start));
        block->i_pathxstart = data->XPosition(0.0f);
        block->i_pathystart = data->YPosition(0.0f);
    }
}

namespace {

// Sets hspeed and vspeed to reach the target from where the instance stands,
// moves it there and puts its speed to 0, as the path step does.
[[gnu::noinline]] void MoveToPathTarget(CInstance* self, InstancePath* block, float targetX, float targetY) {
    // As SetHspeed then SetVspeed: each stores a value that differs, and the
    // direction and speed follow from both components once either changed.
    const float h = targetX - self->i_x, v = targetY - self->i_y;
    bool changed = false;
    if (h != self->i_hspeed) {
        self->i_hspeed = h;
        changed = true;
    }
    if (v != self->i_vspeed) {
        self->i_vspeed = v;
        changed = true;
    }
    bool moving = self->i_speed != 0.0f;
    if (changed) {
        // The direction (an arc tangent) only when something reads it: a
        // follower's direction changes every step and is seldom read.
        block->directionPending = true;
        block->directionH = self->i_hspeed;
        block->directionV = self->i_vspeed;
        // The speed, snapped, is 0 exactly when the root is below 0.0001;
        // any other speed is set to 0 below, so only that test matters.
        moving = !(self->i_hspeed * self->i_hspeed + self->i_vspeed * self->i_vspeed < INSTANCE_STILL_SQUARED);
        if (!moving) self->i_speed = 0.0f;
    }
    if (moving) {
        self->i_speed = 0.0f;
        const float dh = block->directionH, dv = block->directionV;
        const float ah = std::fabs(dh), av = std::fabs(dv);
        if (block->directionPending && av > 0.0002f * ah && ah > 0.0002f * av) {
            // At least 0.011 degrees from either axis (the arc tangent's
            // rounding and the snap move it far less), the direction lies
            // inside the quadrant the components' signs give, so do the
            // signs of its cosine and sine: no need to compute it.
            self->i_hspeed = dh < 0.0f ? -0.0f : 0.0f;
            self->i_vspeed = dv < 0.0f ? -0.0f : 0.0f;
        } else {
            ZeroComponents(self);
        }
    }
    // The touches of the setters above come together with the move's.
    const bool skeleton = (self->m_pSkeletonAnim || self->i_spriteindex >= 0) && self->GetSkeletonAnimation();
    if (skeleton || targetX != self->i_x || targetY != self->i_y) {
        self->i_x = targetX;
        self->i_y = targetY;
        changed = true;
    }
    if (changed) Touch(self);
}

// The follower's remembered lookup is good for the path as it is when the
// path has a segment (so the remembered one lies in range) and a length
// above 0; 0 (no path's version) otherwise.
uint64_t FollowVersion(const CPath* path, int32_t segment) {
    const bool good = path->GetComputedCount() >= 2 && path->GetLength() > 0.0f && segment >= 0 &&
                      segment <= path->GetComputedCount() - 2;
    return good ? path->GetVersion() : 0;
}

// The position the next step reaches from where the follower stands, as
// the step computes it.
inline float NextPosition(const InstancePath* block, float length) {
    const float step = block->followSpeed / (100.0f * block->i_pathscale) * block->i_pathspeed / length;
    return std::clamp(block->followPosition + step, 0.0f, 1.0f);
}

// The step's remembered values are good while the position, path speed,
// scale and orientation have the bits they were remembered for.
static_assert(offsetof(InstancePath, i_pathspeed) == offsetof(InstancePath, i_pathposition) + 4 &&
              offsetof(InstancePath, i_pathscale) == offsetof(InstancePath, i_pathposition) + 8 &&
              offsetof(InstancePath, i_pathorientation) == offsetof(InstancePath, i_pathposition) + 12);
static_assert(offsetof(InstancePath, nextSpeedBits) == offsetof(InstancePath, followPosition) + 4 &&
              offsetof(InstancePath, nextScaleBits) == offsetof(InstancePath, followPosition) + 8 &&
              offsetof(InstancePath, orientationBits) == offsetof(InstancePath, followPosition) + 12);
inline bool StepKeyHolds(const InstancePath* block) {
    return std::memcmp(&block->i_pathposition, &block->followPosition, 16) == 0;
}

// The usual step's look-up at the new position (a walk from the segment
// remembered) and the point speed and next position that follow, then the
// target and the usual move there, as MoveToPathTarget makes it: both
// components change, the instance moves on, and its direction lies away from
// the axes. False, having changed nothing but the look-up's results and the
// target, when the move is another one. Everything but the skeleton's
// look-up and the touch is done here.
#if defined(__SSE2__)
// x, y (and speed) side by side, each lane by the same operations in the
// same order as one number alone.
inline __m128 LoadPair(const float* first) {
    double pair;
    std::memcpy(&pair, first, sizeof pair);
    return _mm_castpd_ps(_mm_set_sd(pair));
}
inline void StorePair(float* first, __m128 v) {
    const double pair = _mm_cvtsd_f64(_mm_castps_pd(v));
    std::memcpy(first, &pair, sizeof pair);
}
template <int Lane>
inline float LaneOf(__m128 v) {
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CInstance, i_y) == offsetof(CInstance, i_x) + 4 &&
              offsetof(CInstance, i_vspeed) == offsetof(CInstance, i_hspeed) + 4);
#pragma GCC diagnostic pop
static_assert(offsetof(InstancePath, i_pathystart) == offsetof(InstancePath, i_pathxstart) + 4 &&
              offsetof(InstancePath, directionV) == offsetof(InstancePath, directionH) + 4);

inline bool FollowUsually(CInstance* self, InstancePath* block, const CPath* path, float position, float* targetX,
                          float* targetY) {
    const float l = position * path->GetLength();
    __m128 at;  // x, y, speed
    if (const PathCurvePoint* p = path->FollowerSegment(l, &block->followSegment)) {
        const __m128 first = _mm_loadu_ps(&p->x);
        const __m128 along = _mm_sub_ps(_mm_loadu_ps(&p[1].x), first);  // x, y and speed steps, the span
        const float span = LaneOf<3>(along);
        at = span == 0.0f ? first
                          : _mm_add_ps(first, _mm_div_ps(_mm_mul_ps(_mm_set1_ps(l - p->distance), along), _mm_set1_ps(span)));
    } else {
        const PathSample found = path->SearchPosition(position, &block->followSegment);
        at = _mm_setr_ps(found.x, found.y, found.speed, 0.0f);
    }
    block->followSpeed = LaneOf<2>(at);
    // The step after this one, at the same speed and scale.
    block->nextPosition = NextPosition(block, path->GetLength());

    const __m128 d = _mm_sub_ps(at, LoadPair(&path->GetComputed()[0].x));
    const __m128 turn = _mm_loadu_ps(block->orientationTurn);
    const __m128 straight = _mm_mul_ps(d, turn);                                                 // dx co, dy co
    const __m128 across = _mm_mul_ps(_mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 2, 0, 1)), _mm_movehl_ps(turn, turn));  // dy so, dx so
    // dx co + dy so, dy co - dx so
    const __m128 turned = _mm_move_ss(_mm_sub_ps(straight, across), _mm_add_ps(straight, across));
    const __m128 target =
        _mm_add_ps(LoadPair(&block->i_pathxstart), _mm_mul_ps(_mm_set1_ps(block->i_pathscale), turned));
    *targetX = _mm_cvtss_f32(target);
    *targetY = LaneOf<1>(target);
    const __m128 hv = _mm_sub_ps(target, LoadPair(&self->i_x));
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 size = _mm_andnot_ps(sign, hv);
    // 0.0002 |v| < |h| and 0.0002 |h| < |v|, and each component changes.
    const __m128 bounds =
        _mm_mul_ps(_mm_setr_ps(0.0002f, 0.0002f, 0.0f, 0.0f), _mm_shuffle_ps(size, size, _MM_SHUFFLE(3, 2, 0, 1)));
    const __m128 usual = _mm_and_ps(_mm_cmplt_ps(bounds, size), _mm_cmpneq_ps(hv, LoadPair(&self->i_hspeed)));
    const __m128 squares = _mm_mul_ps(hv, hv);
    const float sum = _mm_cvtss_f32(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1))));
    if ((_mm_movemask_ps(usual) & 3) != 3 || sum < INSTANCE_STILL_SQUARED) return false;
    block->directionPending = true;
    StorePair(&block->directionH, hv);
    self->i_speed = 0.0f;
    // Neither component is 0 or NaN: zeros of their signs.
    StorePair(&self->i_hspeed, _mm_and_ps(sign, hv));
    StorePair(&self->i_x, target);
    return true;
}
#else
inline bool FollowUsually(CInstance* self, InstancePath* block, const CPath* path, float position, float* targetX,
                          float* targetY) {
    const PathSample at = path->GetFollowerPosition(position, &block->followSegment);
    block->followSpeed = at.speed;
    // The step after this one, at the same speed and scale.
    block->nextPosition = NextPosition(block, path->GetLength());
    const PathCurvePoint& start = path->GetComputed()[0];
    const float dx = at.x - start.x;
    const float dy = at.y - start.y;
    const float co = block->orientationTurn[0], so = block->orientationTurn[2];
    *targetX = block->i_pathxstart + block->i_pathscale * (dx * co + dy * so);
    *targetY = block->i_pathystart + block->i_pathscale * (dy * co - dx * so);
    const float h = *targetX - self->i_x, v = *targetY - self->i_y;
    const float ah = std::fabs(h), av = std::fabs(v);
    if (!(h != self->i_hspeed && v != self->i_vspeed && !(h * h + v * v < INSTANCE_STILL_SQUARED) &&
          av > 0.0002f * ah && ah > 0.0002f * av))
        return false;
    block->directionPending = true;
    block->directionH = h;
    block->directionV = v;
    self->i_speed = 0.0f;
    // Neither is 0 or NaN here: zeros of their signs.
    self->i_hspeed = std::copysign(0.0f, h);
    self->i_vspeed = std::copysign(0.0f, v);
    self->i_x = *targetX;
    self->i_y = *targetY;
    return true;
}
#endif

// The path step in full: any path, position and orientation, the end actions.
[[gnu::noinline]] bool AdvancePathFully(CInstance* self, InstancePath* block, const CPath* path) {
    if (path->GetLength() <= 0.0f) return false;
    const float length = path->GetLength();
    const uint64_t version = path->GetVersion();

    // The orientation's cosine and sine, kept while it stays (by its bits:
    // -0 and 0 have sines of their own signs).
    const uint32_t orientationBits = std::bit_cast<uint32_t>(block->i_pathorientation);
    if (orientationBits != block->orientationBits) {
        const float o = block->i_pathorientation * INSTANCE_DEG_TO_RAD;
        block->orientationBits = orientationBits;
        block->orientationTurn[0] = block->orientationTurn[1] = std::cos(o);
        block->orientationTurn[2] = block->orientationTurn[3] = std::sin(o);
    }
    const float co = block->orientationTurn[0], so = block->orientationTurn[2];

    // The point speed where the follower stands: the last step's lookup
    // already read it, unless the path or the position changed since.
    float pointSpeed;
    if (block->followVersion == version &&
        std::bit_cast<uint32_t>(block->followPosition) == std::bit_cast<uint32_t>(block->i_pathposition)) {
        pointSpeed = block->followSpeed;
    } else {
        float px, py;
        path->GetPosition(block->i_pathposition, &px, &py, &pointSpeed, &block->followSegment);
    }
    const float step = pointSpeed / (100.0f * block->i_pathscale) * block->i_pathspeed / length;
    block->i_pathposition = std::clamp(block->i_pathposition + step, 0.0f, 1.0f);

    bool ended = false;
    const float speed = block->i_pathspeed;
    const float position = block->i_pathposition;
    if (position >= 1.0f || position <= 0.0f) {
        ended = speed != 0.0f;
        const bool atStartBackwards = position <= 0.0f && speed < 0.0f;
        const bool atEndForwards = position >= 1.0f && speed > 0.0f;
        switch (block->i_pathend) {
        case 0:
            if (atStartBackwards || atEndForwards) block->i_pathindex = -1;
            break;
        case 1:
            if (atStartBackwards)
                block->i_pathposition = 1.0f;
            else if (atEndForwards)
                block->i_pathposition = 0.0f;
            break;
        case 2: {
            const float dx = path->XPosition(1.0f) - path->XPosition(0.0f);
            const float dy = path->YPosition(1.0f) - path->YPosition(0.0f);
            const float tx = block->i_pathscale * (dx * co + dy * so);
            const float ty = block->i_pathscale * (dy * co - dx * so);
            if (atStartBackwards) {
                block->i_pathxstart -= tx;
                block->i_pathystart -= ty;
                block->i_pathposition = 1.0f;
            } else if (atEndForwards) {
                block->i_pathxstart += tx;
                block->i_pathystart += ty;
                block->i_pathposition = 0.0f;
            }
            break;
        }
        case 3:
            if (atStartBackwards) {
                block->i_pathspeed = std::fabs(speed);
            } else if (atEndForwards) {
                block->i_pathposition = 1.0f;
                block->i_pathspeed = -std::fabs(speed);
            }
            break;
        default:
            block->i_pathindex = -1;
            block->i_pathposition = 1.0f;
            break;
        }
    }

    // One lookup at the new position; its point speed is the next step's.
    float x, y, x0, y0;
    path->GetPosition(block->i_pathposition, &x, &y, &block->followSpeed, &block->followSegment);
    block->followVersion = FollowVersion(path, block->followSegment);
    block->followPosition = block->i_pathposition;
    block->nextPosition = NextPosition(block, length);
    block->nextSpeedBits = std::bit_cast<uint32_t>(block->i_pathspeed);
    block->nextScaleBits = std::bit_cast<uint32_t>(block->i_pathscale);
    path->GetStart(&x0, &y0);
    const float dx = x - x0;
    const float dy = y - y0;
    MoveToPathTarget(self, block, block->i_pathxstart + block->i_pathscale * (dx * co + dy * so),
                     block->i_pathystart + block->i_pathscale * (dy * co - dx * so));
    return ended;
}

}  // namespace

int32_t CInstance::StepPath() {
    InstancePath* block = pPath;
    if (!block) return PATH_STEP_MOVE;
    const CPath* path = Path_GetData(block->i_pathindex);
    if (!path) return PATH_STEP_MOVE;
    // The usual step, the full one's arithmetic in the same order: the path,
    // position, speed and scale are as the last step left them (so the point
    // speed, segment and next position it remembers are good), the
    // orientation's cosine and sine are kept, and the new position lies
    // inside the path.
    const float position = block->nextPosition;
    if (block->followVersion != path->GetVersion() || !StepKeyHolds(block) || !(position > 0.0f) ||
        !(position < 1.0f))
        return AdvancePathFully(this, block, path) ? PATH_STEP_ENDED : PATH_STEP_MOVE;
    block->i_pathposition = position;
    block->followPosition = position;
    float targetX, targetY;
    if (FollowUsually(this, block, path, position, &targetX, &targetY)) {
        // A speed of 0.0001 or more moved the instance, so the target
        // differs from where it stood: it moves whatever the skeleton says,
        // which is only asked for what asking does.
        const bool drawn = m_pSkeletonAnim || i_spriteindex >= 0;
        if (drawn) GetSkeletonAnimation();
        Touch(this);
        // The target is a number (the components are finite), so the zero
        // components move it nowhere.
        return drawn ? PATH_STEP_MOVE : PATH_STEP_STILL;
    }
    MoveToPathTarget(this, block, targetX, targetY);
    return PATH_STEP_MOVE;
}

// ---------------------------------------------------------------------------
// Physics body

void CInstance::CreatePhysicsBody(CRoom* room) {
    CGameObject* object = m_pObject;
    if (!object || !object->m_usesPhysics || !room || !Sprite_Exists(i_spriteindex) || !room->m_pPhysicsWorld)
        return;
    if (object->m_vertexCount < 1) {
        Console_Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    const float* v = object->m_pPhysicsVertices;
    const int32_t n = object->m_vertexCount;
    // A shape error leaves the instance without a body.
    if (object->m_collisionShape == 0) {
        if (n < 2) {
            RuntimeError_Printf("Corrupt shape data for %s\n", Object_GetName(i_objectindex));
            return;
        }
        if (!(std::fabs(i_imagescalex - i_imagescaley) < 0.0001f)) {
            RuntimeError_Printf("Image scale for physics object using circle collision should not vary across axes: "
                                "%s\n",
                                Object_GetName(i_objectindex));
            return;
        }
    }
    CPhysicsWorld* world = room->m_pPhysicsWorld;
    const float f = world->m_scale;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    const int32_t id = fixture->m_id;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // A script error in the points or the binding leaves no definition behind.
    struct Release {
        int32_t id;
        ~Release() { PhysicsFixture_Delete(id); }
    } release{id};
    switch (object->m_collisionShape) {
    case 1:
    case 2: {
        fixture->SetPolygonShape();
        const bool mirrored = i_imagescalex * i_imagescaley < 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = mirrored ? n - 1 - k : k;
            fixture->AddPoint(v[2 * i] * f * i_imagescalex, v[2 * i + 1] * f * i_imagescaley);
        }
        break;
    }
    case 0:
        fixture->SetCircleShape(v[2] * f * i_imagescalex);
        offsetX = -v[0] * i_imagescalex;
        offsetY = -v[1] * i_imagescalex;
        break;
    default:
        break;
    }
    fixture->m_linearDamping = object->m_linearDamping;
    fixture->m_angularDamping = object->m_angularDamping;
    fixture->m_sensor = object->m_sensor;
    fixture->m_groupIndex = static_cast<int16_t>(object->m_collisionGroup);
    fixture->m_density = object->m_density;
    fixture->m_restitution = object->m_restitution;
    fixture->m_friction = object->m_friction;
    fixture->m_awake = object->m_awake;
    fixture->m_kinematic = object->m_kinematic;
    world->BindFixture(fixture, this, 1, offsetX, offsetY);
}
