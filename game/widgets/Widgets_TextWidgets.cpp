// Fixed content at a resolved position: `UIText` (one outlined line),
// `UITextExt` (an outlined paragraph wrapped to a width) and `UIImage` (one
// sprite). The text types draw localised (the locale's font and
// adjustments) or plain (fnt_main, none), as `mToLocalize` says.
//   ---- UIText and UITextExt
//   ---- UIImage
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(mTextHAlign)
ZK_VARIABLE(mTextVAlign)
ZK_VARIABLE(mText)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mSep)
ZK_VARIABLE(mWidth)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(mToLocalize)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mScaleX)
ZK_VARIABLE(mScaleY)
ZK_VARIABLE(visible)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_sprite_ext)

// ---- UIText and UITextExt

namespace {
// Font and alignment of a text widget; whether it draws localised.
bool SetUpText(zk::Call& fn) {
    const bool localized = static_cast<bool>(fn.self[var::mToLocalize].Get());
    if (localized) fn.call(zkc_Script_draw_set_font_localized);
    else fn.call(fun::draw_set_font, fnt::fnt_main);
    fn.call(fun::draw_set_halign, fn.self[var::mTextHAlign]);
    fn.call(fun::draw_set_valign, fn.self[var::mTextVAlign]);
    return localized;
}
// The alignments (centred when missing) and the text and colour.
void TextMembers(zk::Call& fn, int32_t hAlign, int32_t vAlign) {
    fn.self[var::mTextHAlign] = widgets::ArgOr(fn, hAlign, 1.0);
    fn.self[var::mTextVAlign] = widgets::ArgOr(fn, vAlign, 1.0);
    fn.self[var::mText] = fn.arg(0);
    fn.self[var::mColor] = c_white;
    fn.self[var::mScale] = fn.arg(1);
}
}  // namespace

ZK_METHOD(UIText, Draw) {
    if (!fn.self[var::visible].Get()) return;
    const bool localized = SetUpText(fn);
    fn.line(4);
    fn.call(localized ? zkc_Script_draw_outline_text_localized : zkc_Script_draw_outline_text, fn.self[var::x],
            fn.self[var::y], fn.self[var::mText], fn.self[var::mScale], fn.self[var::mColor],
            fn.self[var::mOutlineOffset]);
}

// UIText(text, scale[, hAlign[, vAlign[, toLocalize]]])
ZK_CONSTRUCTOR(UIText) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UIText_Draw}});
    TextMembers(fn, 2, 3);
    fn.self[var::mOutlineOffset] = 2.0;
    fn.self[var::mToLocalize] = widgets::ArgOr(fn, 4, zk::Value::Bool(false));
}

ZK_METHOD(UITextExt, Draw) {
    if (!fn.self[var::visible].Get()) return;
    const bool localized = SetUpText(fn);
    fn.line(4);
    fn.call(localized ? zkc_Script_draw_outline_text_ext_localized : zkc_Script_draw_outline_text_ext,
            fn.self[var::x], fn.self[var::y], fn.self[var::mText], fn.self[var::mSep], fn.self[var::mWidth],
            fn.self[var::mScale], fn.self[var::mColor], fn.self[var::mOutlineOffset]);
}

// UITextExt(text, scale, sep, width[, hAlign[, vAlign[, toLocalize]]]): the
// wrap width in font pixels, so that the paragraph is `width` wide on screen.
ZK_CONSTRUCTOR(UITextExt) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UITextExt_Draw}});
    TextMembers(fn, 4, 5);
    fn.self[var::mSep] = fn.arg(2);
    fn.self[var::mWidth] = fn.arg(3) / fn.self[var::mScale].Get();
    fn.self[var::mOutlineOffset] = 2.0;
    fn.self[var::mToLocalize] = widgets::ArgOr(fn, 6, zk::Value::Bool(false));
}

// ---- UIImage

ZK_METHOD(UIImage, Draw) {
    fn.call(fun::draw_sprite_ext, fn.self[var::mSprite], 0.0, fn.self[var::x], fn.self[var::y], fn.self[var::mScaleX],
            fn.self[var::mScaleY], 0.0, c_white, 1.0);
}

ZK_CONSTRUCTOR(UIImage) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UIImage_Draw}});
    fn.self[var::mSprite] = fn.arg(0);
    fn.self[var::mScaleX] = 1.0;
    fn.self[var::mScaleY] = 1.0;
}
