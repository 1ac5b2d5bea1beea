// `GachaponMachine`, the capsule-toy machine of the unlock pages and the
// unlock screen: a widget that stacks the machine's horizontal slices, each
// turned by `mAngle`, into a surface and draws it squashed to a slanted
// top-down view, outlined and hue-shifted, with fifty small capsules sorted
// back to front between the base and the glass globe.
//   ---- Capsule layout
//   ---- Drawing
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

#include "Graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>

ZK_VARIABLE(mSurfaceW)
ZK_VARIABLE(mSurfaceH)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mDrawCapsule)
ZK_VARIABLE(mHueOffset)
ZK_VARIABLE(mCapsuleCount)
ZK_VARIABLE(mCapsules)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(CompareY)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(array_create)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(choose)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(abs)
ZK_FUNCTION(cos)
ZK_FUNCTION(sin)
ZK_FUNCTION(degtorad)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)
ZK_FUNCTION(sprite_get_bbox_left)
ZK_FUNCTION(sprite_get_bbox_right)
ZK_FUNCTION(sprite_get_bbox_top)
ZK_FUNCTION(sprite_get_bbox_bottom)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_get_uvs)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set_uniform_f)
ZK_DECLARE_METHOD(GachaponMachine, CompareY);
ZK_DECLARE_METHOD(GachaponMachine, PostUpdate);
ZK_DECLARE_METHOD(GachaponMachine, Draw);
ZK_DECLARE_METHOD(GachaponMachine, Cleanup);

using zk::Value;

namespace {
// The work surface's size at construction, the base line the slices stand
// on, the vertical squash of the slanted view and the first slice of the
// globe.
constexpr double kSurfaceW = 200, kSurfaceH = 256, kBaseLine = 190, kSquash = 0.65;
constexpr int32_t kGlobeFirstSlice = 53;
// The capsules: their number, the half width of the floor square, the band
// of heights (negative is up), their tilt, and the nearness two may not share.
constexpr double kCapsuleCount = 50, kFloorHalf = 30, kHighest = -100, kLowest = -61, kTilt = 45;
constexpr double kMinApart = 11, kMinHeightApart = 8;
// A capsule entry: floor x and z, height, depth after turning, tilt, colour.
enum CapsuleField : int32_t { kCapX, kCapZ, kCapHeight, kCapDepth, kCapTilt, kCapFrame };
// The size of the work surface as the machine's members give it at the draw:
// the slices stand about its horizontal centre and it is placed centred on
// the machine.
struct SurfaceSize {
    double w, h;
};

Value RandomIn(zk::Call& fn, double low, double high) { return fn.call(fun::irandom_range, low, high); }

// The part of the work surface that slices `first` to `last` of `sprite`,
// stacked and turned by `angle` degrees about their origins, can reach, a
// texel more on every side: the surface stays clear outside it. A slice's
// draw fills only its frame's quad (the packer's crop of the frame: its
// offset and size from sprite_get_uvs), and every frame's visible texels lie
// inside the sprite's bounding box (the union of its frames' visible
// rectangles; these sprites set no box of their own), so the box is where
// both bounds meet, each turned either way so it holds whichever way the
// draw turns.
struct SurfaceBox {
    double x0, y0, x1, y1;
};
void Reach(double left, double top, double right, double bottom, double c, double sn, double lift, SurfaceBox& box) {
    for (const double s : {sn, -sn})
        for (const double u : {left, right})
            for (const double v : {top, bottom}) {
                const double rx = u * c + v * s, ry = v * c - u * s - lift;
                box.x0 = std::min(box.x0, rx);
                box.x1 = std::max(box.x1, rx);
                box.y0 = std::min(box.y0, ry);
                box.y1 = std::max(box.y1, ry);
            }
}
SurfaceBox SlicesBox(zk::Call& fn, const Value& sprite, double angle, int32_t first, int32_t last, const SurfaceSize& size) {
    const double ox = fn.call(fun::sprite_get_xoffset, sprite).Real(), oy = fn.call(fun::sprite_get_yoffset, sprite).Real();
    const double w = fn.call(fun::sprite_get_width, sprite).Real(), h = fn.call(fun::sprite_get_height, sprite).Real();
    const double radians = angle * M_PI / 180.0, c = std::cos(radians), sn = std::sin(radians);
    // Boxes about the base line's centre; slice i stands i texels up.
    SurfaceBox bound{1e300, 1e300, -1e300, -1e300}, quads = bound;
    Reach(fn.call(fun::sprite_get_bbox_left, sprite).Real() - ox, fn.call(fun::sprite_get_bbox_top, sprite).Real() - oy,
          fn.call(fun::sprite_get_bbox_right, sprite).Real() + 1.0 - ox,
          fn.call(fun::sprite_get_bbox_bottom, sprite).Real() + 1.0 - oy, c, sn, 0.0, bound);
    bound.y0 -= last;
    bound.y1 -= first;
    for (int32_t i = first; i <= last; ++i) {
        const Value uvs = fn.call(fun::sprite_get_uvs, sprite, static_cast<double>(i));
        const double left = zk::At(uvs, 4).Real() - ox, top = zk::At(uvs, 5).Real() - oy;
        Reach(left, top, left + zk::At(uvs, 6).Real() * w, top + zk::At(uvs, 7).Real() * h, c, sn, i, quads);
    }
    return {size.w / 2 + std::max(bound.x0, quads.x0) - 1.0, kBaseLine + std::max(bound.y0, quads.y0) - 1.0,
            size.w / 2 + std::min(bound.x1, quads.x1) + 1.0, kBaseLine + std::min(bound.y1, quads.y1) + 1.0};
}

// The surface's clear texels leave the view as it was under both shaders
// (their alpha is the texel's times the draw's), so its draws are held to
// where the box lands: the surface drawn at x, y less each offset (in
// surface texels) times the scale, squashed.
GR_DrawClip ClipToBox(const SurfaceBox& box, const SurfaceSize& size, double x, double y, double scale, bool outline) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const double none[1][2] = {{0, 0}};
    const auto offsets = outline ? &customisation::kOutlineOffsets[0] : &none[0];
    const int32_t count = outline ? 8 : 1;
    for (int32_t i = 0; i < count; ++i) {
        const double left = x - (size.w / 2 + offsets[i][0]) * scale, top = y - (size.h / 2 + offsets[i][1]) * scale;
        for (const double u : {box.x0, box.x1})
            for (const double v : {box.y0, box.y1}) {
                const double px = left + u * scale, py = top + v * kSquash * scale;
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
            }
    }
    return GR_Draw_ClipTo(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
}

// The machine's surface drawn at the outline's eight offsets in the dark
// outline colour through the silhouette shader (shader_set(sh_Silhouette)
// and the draws; shader_reset()).
void DrawOutline(zk::Call& fn, const Value& surface, const SurfaceSize& size, const Value& x, const Value& y,
                 const Value& scale, const SurfaceBox& box) {
    fn.call(fun::shader_set, shd::sh_Silhouette);
    const GR_DrawClip clip = ClipToBox(box, size, x.Real(), y.Real(), scale.Real(), true);
    for (const auto& d : customisation::kOutlineOffsets)
        fn.call(fun::draw_surface_ext, surface, x - (size.w / 2 + d[0]) * scale, y - (size.h / 2 + d[1]) * scale,
                scale, kSquash * scale, 0.0, customisation::kOutlineColour, 1.0);
    GR_Draw_EndClip(clip);
    fn.call(fun::shader_reset);
}
// The surface drawn once through the hue shader; the uniform is set first
// when asked (the globe pass keeps the body pass's value).
void DrawBody(zk::Call& fn, const Value& surface, const SurfaceSize& size, const Value& x, const Value& y, const Value& scale,
              const Value* hue, const SurfaceBox& box) {
    fn.call(fun::shader_set, shd::sh_HueShift);
    if (hue) fn.call(fun::shader_set_uniform_f, fn.call(fun::shader_get_uniform, shd::sh_HueShift, ZK_STR("u_fHueOffset")), *hue);
    const GR_DrawClip clip = ClipToBox(box, size, x.Real(), y.Real(), scale.Real(), false);
    fn.call(fun::draw_surface_ext, surface, x - size.w / 2 * scale, y - size.h / 2 * scale, scale, kSquash * scale, 0.0,
            c_white, 1.0);
    GR_Draw_EndClip(clip);
    fn.call(fun::shader_reset);
}
// Slices `first` to `last` of a slice sprite, stacked one pixel apart and
// turned by `angle`, into the cleared surface.
void StackSlices(zk::Call& fn, const Value& surface, const SurfaceSize& size, const Value& sprite, int32_t first, int32_t last,
                 const Value& angle) {
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    for (int32_t i = first; i <= last; ++i)
        fn.call(fun::draw_sprite_ext, sprite, static_cast<double>(i), size.w / 2, kBaseLine - i, 1.0, 1.0, angle, c_white, 1.0);
    fn.call(fun::surface_reset_target);
}
}  // namespace

// ---- Capsule layout

// function GachaponMachine() : UIElement() constructor {
//     mSurfaceW = 200; mSurfaceH = 256; mSurface = -4; mAngle = 0; mScale = 1;
//     mDrawCapsule = true; mHueOffset = 0; mCapsuleCount = 50;
//     mCapsules = array_create(mCapsuleCount);
//     for (var i = 0; i < mCapsuleCount; i++) {
//         mCapsules[i] = [irandom_range(-30, 30), irandom_range(-30, 30), irandom_range(-100, -61), 0,
//                         irandom_range(-45, 45), choose(0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4)];
//         for (var j = 0; j < i; j++) {
//             var a = mCapsules[i], b = mCapsules[j];
//             if (point_distance(a[0], a[1], b[0], b[1]) < 11 && abs(a[2] - b[2]) < 8) {
//                 a[0] = irandom_range(-30, 30); a[1] = irandom_range(-30, 30); a[2] = irandom_range(-100, -61);
//                 j = -1;
//             }
//         }
//     }
// }
ZK_CONSTRUCTOR(GachaponMachine) {
    fn.constructor(zkc_Script_UIElement_code, {{var::PostUpdate, zkc_Method_GachaponMachine_PostUpdate},
                                               {var::CompareY, zkc_Method_GachaponMachine_CompareY},
                                               {var::Draw, zkc_Method_GachaponMachine_Draw},
                                               {var::Cleanup, zkc_Method_GachaponMachine_Cleanup}});
    fn.line(2);
    fn.self[var::mSurfaceW] = kSurfaceW;
    fn.self[var::mSurfaceH] = kSurfaceH;
    fn.self[var::mSurface] = noone;
    fn.self[var::mAngle] = 0.0;
    fn.self[var::mScale] = 1.0;
    fn.self[var::mDrawCapsule] = Value::Bool(true);
    fn.self[var::mHueOffset] = 0.0;
    fn.self[var::mCapsuleCount] = kCapsuleCount;
    fn.line(5);
    Value capsules = fn.call(fun::array_create, fn.self[var::mCapsuleCount].Get());
    fn.self[var::mCapsules] = capsules;
    const auto count = static_cast<int32_t>(fn.self[var::mCapsuleCount].Get().Real());
    for (int32_t i = 0; i < count; ++i) {
        fn.line(7);
        Value entry = zk::NewArray();
        zk::Store(entry, kCapX, RandomIn(fn, -kFloorHalf, kFloorHalf));
        zk::Store(entry, kCapZ, RandomIn(fn, -kFloorHalf, kFloorHalf));
        zk::Store(entry, kCapHeight, RandomIn(fn, kHighest, kLowest));
        zk::Store(entry, kCapDepth, 0.0);
        zk::Store(entry, kCapTilt, RandomIn(fn, -kTilt, kTilt));
        zk::Store(entry, kCapFrame, fn.call(fun::choose, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 3.0, 4.0));
        fn.line(9);
        for (int32_t j = 0; j < i; ++j) {
            const Value other = zk::At(capsules, j);
            if (fn.call(fun::point_distance, zk::At(entry, kCapX), zk::At(entry, kCapZ), zk::At(other, kCapX),
                        zk::At(other, kCapZ)) < kMinApart &&
                fn.call(fun::abs, zk::At(entry, kCapHeight) - zk::At(other, kCapHeight)) < kMinHeightApart) {
                fn.line(12);
                zk::Store(entry, kCapX, RandomIn(fn, -kFloorHalf, kFloorHalf));
                zk::Store(entry, kCapZ, RandomIn(fn, -kFloorHalf, kFloorHalf));
                zk::Store(entry, kCapHeight, RandomIn(fn, kHighest, kLowest));
                j = -1;
            }
        }
        zk::Store(capsules, i, entry);
    }
}

// PostUpdate = function() {};
ZK_METHOD(GachaponMachine, PostUpdate) {}

// CompareY = function(a, b) { return a[3] < b[3]; };
ZK_METHOD(GachaponMachine, CompareY) {
    fn.line(2);
    fn.ret(Value::Bool(zk::At(fn.arg(0), kCapDepth) < zk::At(fn.arg(1), kCapDepth)));
}

// Cleanup = function() { if (surface_exists(mSurface)) surface_free(mSurface); };
// The owner calls it when it drops the machine; a later Draw makes the surface again.
ZK_METHOD(GachaponMachine, Cleanup) {
    fn.line(2);
    if (fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) fn.call(fun::surface_free, fn.self[var::mSurface].Get());
}

// ---- Drawing

// Draw = function() {
//     if (mAngle >= 360) mAngle -= 360;
//     var ca = cos(degtorad(-mAngle)), sa = sin(degtorad(-mAngle));
//     for (var i = 0; i < mCapsuleCount; i++) mCapsules[i][3] = mCapsules[i][0] * sa + mCapsules[i][1] * ca;
//     quicksort_array(mCapsules, 0, mCapsuleCount - 1, CompareY);
//     if (!surface_exists(mSurface)) mSurface = surface_create(mSurfaceW, mSurfaceH);
//     (base slices 0..52 of s_GachaponSlices into the surface; eight outline draws; the hue-shifted body)
//     if (mDrawCapsule) for each capsule e, back to front:
//         px = ca * e[0] - sa * e[1] + cx; py = sa * e[0] + ca * e[1] + e[2] + by;
//         draw_sprite_ext(s_CapsuleSmall, e[5], x - mSurfaceW / 2 * mScale + px * mScale,
//                         y - mSurfaceH / 2 * mScale + py * mScale * 0.65, mScale, mScale, e[4], c_white, 1);
//     (globe slices 53.. of s_GachaponGlobeSlices into the surface; eight outline draws)
//     (globe slices 53.. of s_GachaponSlices into the surface; the hue-shifted body)
// };
ZK_METHOD(GachaponMachine, Draw) {
    fn.line(2);
    if (fn.self[var::mAngle].Get() >= 360.0) fn.self[var::mAngle] -= 360.0;
    fn.line(3);
    const Value angle = fn.self[var::mAngle];
    const Value ca = fn.call(fun::cos, fn.call(fun::degtorad, -angle)), sa = fn.call(fun::sin, fn.call(fun::degtorad, -angle));
    fn.line(4);
    Value capsules = fn.self[var::mCapsules];
    const Value count = fn.self[var::mCapsuleCount];
    const auto n = static_cast<int32_t>(count.Real());
    for (int32_t i = 0; i < n; ++i) {
        Value e = zk::At(capsules, i);
        zk::Store(e, kCapDepth, zk::At(e, kCapX) * sa + zk::At(e, kCapZ) * ca);
    }
    fn.line(5);
    fn.call(zkc_Script_quicksort_array, capsules, 0.0, count - 1.0, fn.self[var::CompareY].Get());
    fn.line(6);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get()))
        fn.self[var::mSurface] = fn.call(fun::surface_create, fn.self[var::mSurfaceW].Get(), fn.self[var::mSurfaceH].Get());
    const Value surface = fn.self[var::mSurface], x = fn.self[var::x], y = fn.self[var::y], scale = fn.self[var::mScale];
    const SurfaceSize size{fn.self[var::mSurfaceW].Get().Real(), fn.self[var::mSurfaceH].Get().Real()};
    const auto slices = static_cast<int32_t>(fn.call(fun::sprite_get_number, spr::s_GachaponSlices).Real());
    fn.line(7);
    StackSlices(fn, surface, size, spr::s_GachaponSlices, 0, kGlobeFirstSlice - 1, angle);
    const SurfaceBox baseBox = SlicesBox(fn, spr::s_GachaponSlices, angle.Real(), 0, kGlobeFirstSlice - 1, size);
    fn.line(8);
    DrawOutline(fn, surface, size, x, y, scale, baseBox);
    fn.line(9);
    const Value hue = fn.self[var::mHueOffset];
    DrawBody(fn, surface, size, x, y, scale, &hue, baseBox);
    fn.line(10);
    if (fn.self[var::mDrawCapsule].Get()) {
        const Value left = x - size.w / 2 * scale, top = y - size.h / 2 * scale;
        for (int32_t i = 0; i < n; ++i) {
            const Value e = zk::At(capsules, i);
            fn.line(12);
            const Value px = ca * zk::At(e, kCapX) - sa * zk::At(e, kCapZ) + size.w / 2;
            const Value py = sa * zk::At(e, kCapX) + ca * zk::At(e, kCapZ) + zk::At(e, kCapHeight) + kBaseLine;
            fn.line(13);
            fn.call(fun::draw_sprite_ext, spr::s_CapsuleSmall, zk::At(e, kCapFrame), left + px * scale,
                    top + py * scale * kSquash, scale, scale, zk::At(e, kCapTilt), c_white, 1.0);
        }
    }
    fn.line(16);
    StackSlices(fn, surface, size, spr::s_GachaponGlobeSlices, kGlobeFirstSlice, slices - 1, angle);
    DrawOutline(fn, surface, size, x, y, scale,
                SlicesBox(fn, spr::s_GachaponGlobeSlices, angle.Real(), kGlobeFirstSlice, slices - 1, size));
    fn.line(17);
    StackSlices(fn, surface, size, spr::s_GachaponSlices, kGlobeFirstSlice, slices - 1, angle);
    DrawBody(fn, surface, size, x, y, scale, nullptr,
             SlicesBox(fn, spr::s_GachaponSlices, angle.Real(), kGlobeFirstSlice, slices - 1, size));
}
