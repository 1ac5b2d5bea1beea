// Outlined and localised text: the plain outlined drawers (eight passes in
// the outline colour around the text, then the text), the localised ones
// that adapt scale, ring distance and line spacing to the script of the
// current locale, and the per-locale factors callers measure with. Each
// outlined text's passes are a text run, kept as pixels while it is drawn
// the same way, and moved with the text where only its place and angle
// change (Graphics_TextRun.h).
//   ---- Locale groups
//   ---- Plain outlines
//   ---- Localised outlines
//   ---- Localised text and factors
#include "widgets/Widgets.h"

#include "Graphics/Graphics_TextRun.h"

#include <algorithm>
#include <cstring>
#include <string>

ZK_VARIABLE(textManager)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(mFont)
ZK_FUNCTION(draw_text_transformed_color)
ZK_FUNCTION(draw_text_ext_transformed)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_font)

namespace {

// ---- Locale groups

enum class Group { Base, European, Cjk, Korean, Vietnamese };

// The group of the current locale: any value outside 0..11 is the base group.
Group CurrentGroup() {
    const zk::Value locale = zk::On(zk::global[var::textManager].Get())[var::mLocale];
    for (int32_t l = 1; l <= 6; ++l)
        if (locale == static_cast<double>(l)) return Group::European;
    for (int32_t l = 7; l <= 9; ++l)
        if (locale == static_cast<double>(l)) return Group::Cjk;
    if (locale == 10.0) return Group::Korean;
    if (locale == 11.0) return Group::Vietnamese;
    return Group::Base;
}

// The plain outline's offsets for o = 1, in drawing order.
constexpr double kOutline[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
// The localised ring's directions, in drawing order.
constexpr double kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The arguments of an outlined call with the defaults applied: offset 2,
// the near-black outline, angle 0.
struct Outlined {
    zk::Value x, y, text, sep, w, scale, colour, offset, outline, angle;
};
Outlined Plain(const zk::Call& fn) {
    return {fn.arg(0), fn.arg(1), fn.arg(2), zk::Value::Undefined(), zk::Value::Undefined(), fn.arg(3), fn.arg(4),
            widgets::ArgOr(fn, 5, 2.0), widgets::ArgOr(fn, 6, widgets::kOutlineColour), widgets::ArgOr(fn, 7, 0.0)};
}
Outlined Wrapped(const zk::Call& fn) {
    return {fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3), fn.arg(4), fn.arg(5), fn.arg(6),
            widgets::ArgOr(fn, 7, 2.0), widgets::ArgOr(fn, 8, widgets::kOutlineColour), widgets::ArgOr(fn, 9, 0.0)};
}

bool IsNumber(const zk::Value& v) { return v.Kind() == KIND_NUMBER || v.Kind() == KIND_BOOL; }

// The key of an outlined call's run: its kind and arguments, less the place
// and angle when they are numbers (*placed then tells so); empty (never
// kept) when an argument is neither a number, a string nor undefined.
std::string OutlineRunKey(char kind, const Outlined& a, bool* placed) {
    std::string key(1, kind);
    *placed = IsNumber(a.x) && IsNumber(a.y) && IsNumber(a.angle);
    const zk::Value none = zk::Value::Undefined();
    const zk::Value* place[3] = {&a.x, &a.y, &a.angle};
    if (*placed) place[0] = place[1] = place[2] = &none;
    for (const zk::Value* v : {place[0], place[1], &a.text, &a.sep, &a.w, &a.scale, &a.colour, &a.offset, &a.outline,
                               place[2]}) {
        const uint32_t k = v->Kind();
        if (k == KIND_STRING) {
            const char* text = v->pRefString && v->pRefString->m_text ? v->pRefString->m_text : "";
            const size_t n = std::strlen(text);
            key += 's';
            key.append(reinterpret_cast<const char*>(&n), sizeof(n));
            key.append(text, n);
        } else if (k == KIND_NUMBER || k == KIND_BOOL) {
            const double d = v->Real();
            key += 'n';
            key.append(reinterpret_cast<const char*>(&d), sizeof(d));
        } else if (k == KIND_UNDEFINED) {
            key += 'u';
        } else {
            return {};
        }
    }
    return key;
}

// A run of an outlined call's passes: Drawn() when its kept pixels were drawn.
struct KeptOutline {
    bool placed = false;
    std::string key;
    TextPlace place;
    TextRun run;
    KeptOutline(char kind, const Outlined& a)
        : key(OutlineRunKey(kind, a, &placed)),
          place{placed ? a.x.Real() : 0.0, placed ? a.y.Real() : 0.0, placed ? a.angle.Real() : 0.0},
          run(key, placed ? &place : nullptr) {}
    bool Drawn() const { return !key.empty() && run.Drawn(); }
};

double Max(const zk::Value& a, double b) { return std::max(a.Real(), b); }

// The adjusted scale and ring distance of a group outside the base one.
void RingOf(Group group, Outlined& a, double& d) {
    if (group == Group::Cjk) {
        a.scale = Max(a.scale * 0.65, 0.2);
        d = 1.8 * Max(a.scale * 0.9 * a.offset / 2.0, 0.5);
    } else {
        a.scale = Max(a.scale, 0.3);
        d = Max(a.scale * 0.9 * a.offset / 2.0, 0.5);
    }
}

void OutlineText(const zk::Call& fn, const Outlined& a) {
    fn.call(zkc_Script_draw_outline_text, a.x, a.y, a.text, a.scale, a.colour, a.offset, a.outline, a.angle);
}
void OutlineTextExt(const zk::Call& fn, const Outlined& a) {
    fn.call(zkc_Script_draw_outline_text_ext, a.x, a.y, a.text, a.sep, a.w, a.scale, a.colour, a.offset, a.outline,
            a.angle);
}

// Eight ring passes, each the text in the outline colour with an outline of
// its own (offset scale × offset), wrapped or not.
void Ring(const zk::Call& fn, const Outlined& a, double d, bool wrapped) {
    for (const auto& u : kRing) {
        Outlined pass = a;
        pass.x = a.x + u[0] * d;
        pass.y = a.y + u[1] * d;
        pass.colour = a.outline;
        pass.offset = a.scale * a.offset;
        wrapped ? OutlineTextExt(fn, pass) : OutlineText(fn, pass);
    }
}

}  // namespace

// ---- Plain outlines

// Nine draws at alpha 1; the draw colour is not touched.
ZK_SCRIPT(draw_outline_text) {
    const Outlined a = Plain(fn);
    const KeptOutline kept('p', a);
    if (kept.Drawn()) return;
    for (const auto& o : kOutline)
        fn.call(fun::draw_text_transformed_color, a.x + o[0] * a.offset, a.y + o[1] * a.offset, a.text, a.scale,
                a.scale, a.angle, a.outline, a.outline, a.outline, a.outline, 1.0);
    fn.call(fun::draw_text_transformed_color, a.x, a.y, a.text, a.scale, a.scale, a.angle, a.colour, a.colour,
            a.colour, a.colour, 1.0);
}

// Nine draws at the current alpha; the draw colour is left white.
ZK_SCRIPT(draw_outline_text_ext) {
    const Outlined a = Wrapped(fn);
    const KeptOutline kept('w', a);
    if (kept.Drawn()) return (void)fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_set_colour, a.outline);
    for (const auto& o : kOutline)
        fn.call(fun::draw_text_ext_transformed, a.x + o[0] * a.offset, a.y + o[1] * a.offset, a.text, a.sep, a.w,
                a.scale, a.scale, a.angle);
    fn.call(fun::draw_set_colour, a.colour);
    fn.call(fun::draw_text_ext_transformed, a.x, a.y, a.text, a.sep, a.w, a.scale, a.scale, a.angle);
    fn.call(fun::draw_set_colour, c_white);
}

// ---- Localised outlines

// Outside the base group: eight outlined ring passes at distance d, then the
// text outlined by scale × offset (European, Vietnamese) or by d (Korean, CJK).
ZK_SCRIPT(draw_outline_text_localized) {
    Outlined a = Plain(fn);
    const Group group = CurrentGroup();
    if (group == Group::Base) return OutlineText(fn, a);
    const KeptOutline kept(static_cast<char>('0' + static_cast<int>(group)), a);
    if (kept.Drawn()) return;
    double d = 0;
    RingOf(group, a, d);
    Ring(fn, a, d, false);
    const bool byRing = group == Group::Korean || group == Group::Cjk;
    a.offset = byRing ? zk::Value(d) : a.scale * a.offset;
    OutlineText(fn, a);
}

// As above, wrapped for the European and Vietnamese groups; Korean and CJK
// text is drawn unwrapped, its final pass outlined by scale × offset.
ZK_SCRIPT(draw_outline_text_ext_localized) {
    Outlined a = Wrapped(fn);
    const Group group = CurrentGroup();
    if (group == Group::Base) return OutlineTextExt(fn, a);
    const KeptOutline kept(static_cast<char>('a' + static_cast<int>(group)), a);
    if (kept.Drawn()) {
        if (group == Group::European || group == Group::Vietnamese) fn.call(fun::draw_set_colour, c_white);
        return;
    }
    double d = 0;
    RingOf(group, a, d);
    const bool wrapped = group == Group::European || group == Group::Vietnamese;
    Ring(fn, a, d, wrapped);
    a.offset = a.scale * a.offset;
    wrapped ? OutlineTextExt(fn, a) : OutlineText(fn, a);
}

// ---- Localised text and factors

namespace {
struct Factors {
    double innerScale, offsetY, heightOffset;
};
Factors FactorsOf(Group group) {
    switch (group) {
    case Group::Base: return {1, 0, 1};
    case Group::European: return {1, -3, 0.5};
    case Group::Cjk: return {0.65, -3, 0.5};
    case Group::Korean: return {1, -3, 0.5};
    case Group::Vietnamese: return {1, 2, 1};
    }
    return {1, 0, 1};
}
// A scale as the group draws it: floored at 0.3, or for CJK × 0.65 floored at 0.2.
zk::Value GroupScale(Group group, const zk::Value& scale) {
    if (group == Group::Base) return scale;
    if (group == Group::Cjk) return Max(scale * 0.65, 0.2);
    return Max(scale, 0.3);
}
}  // namespace

ZK_SCRIPT(get_outline_text_localized_inner_scale) { fn.ret(FactorsOf(CurrentGroup()).innerScale); }
ZK_SCRIPT(get_outline_text_localized_offset_y) { fn.ret(FactorsOf(CurrentGroup()).offsetY); }
ZK_SCRIPT(get_outline_text_localized_height_offset) { fn.ret(FactorsOf(CurrentGroup()).heightOffset); }

ZK_SCRIPT(draw_set_font_localized) {
    zk::Value manager = zk::global[var::textManager];
    fn.call(fun::draw_set_font, zk::On(manager)[var::mFont][zk::On(manager)[var::mLocale].Get().Int()]);
}

// Korean spaces its lines by 1.2, CJK by 1.8 and wraps at w over its scale.
ZK_SCRIPT(draw_text_ext_transformed_localized) {
    const Group group = CurrentGroup();
    const zk::Value xs = GroupScale(group, fn.arg(5)), ys = GroupScale(group, fn.arg(6));
    zk::Value sep = fn.arg(3), w = fn.arg(4);
    if (group == Group::Korean) sep = sep * 1.2;
    if (group == Group::Cjk) {
        sep = sep * 1.8;
        w = w / xs;
    }
    fn.call(fun::draw_text_ext_transformed, fn.arg(0), fn.arg(1), fn.arg(2), sep, w, xs, ys, fn.arg(7));
}

ZK_SCRIPT(draw_text_transformed_color_localized) {
    const Group group = CurrentGroup();
    const zk::Value& colour = fn.arg(6);
    fn.call(fun::draw_text_transformed_color, fn.arg(0), fn.arg(1), fn.arg(2), GroupScale(group, fn.arg(3)),
            GroupScale(group, fn.arg(4)), fn.arg(5), colour, colour, colour, colour, fn.arg(7));
}
