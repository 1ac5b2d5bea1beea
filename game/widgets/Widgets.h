// What the widget units offer the rest of the game: the widget types, the
// text manager and its lookups, the outlined-text drawers and the screen
// edges, and the few helpers the units share.
#pragma once
#include "framework/Framework.h"

#include <initializer_list>

// Elements and containers.
ZK_DECLARE_SCRIPT(UIElement);
ZK_DECLARE_SCRIPT(UIContainer);
// Widgets.
ZK_DECLARE_SCRIPT(UIButton);
ZK_DECLARE_SCRIPT(UITextButton);
ZK_DECLARE_SCRIPT(UIVerticalScrollBox);
ZK_DECLARE_SCRIPT(UIContainerTouchBehavior);
ZK_DECLARE_SCRIPT(UIProgressBar);
ZK_DECLARE_SCRIPT(UIFlickerBehavior);
ZK_DECLARE_SCRIPT(UICheckbox);
ZK_DECLARE_SCRIPT(UIButtonPrompt);
ZK_DECLARE_SCRIPT(UIPageTurner);
ZK_DECLARE_SCRIPT(UISlider);
ZK_DECLARE_SCRIPT(UIText);
ZK_DECLARE_SCRIPT(UITextExt);
ZK_DECLARE_SCRIPT(UIImage);
ZK_DECLARE_SCRIPT(NameDisplay);
// Option lists, bitmap digits, rank and title displays.
ZK_DECLARE_SCRIPT(SelectableOptionsContainer);
ZK_DECLARE_SCRIPT(SelectableOption);
ZK_DECLARE_SCRIPT(MeterOption);
ZK_DECLARE_SCRIPT(BitmapDigits);
ZK_DECLARE_SCRIPT(RankDisplay);
ZK_DECLARE_SCRIPT(TitleDisplay);
// Text manager and locales.
ZK_DECLARE_SCRIPT(TextManager);
ZK_DECLARE_SCRIPT(get_text);
ZK_DECLARE_SCRIPT(get_text_ext);
ZK_DECLARE_SCRIPT(get_system_locale);
// Outlined and localised text.
ZK_DECLARE_SCRIPT(draw_outline_text);
ZK_DECLARE_SCRIPT(draw_outline_text_ext);
ZK_DECLARE_SCRIPT(draw_outline_text_localized);
ZK_DECLARE_SCRIPT(draw_outline_text_ext_localized);
ZK_DECLARE_SCRIPT(get_outline_text_localized_inner_scale);
ZK_DECLARE_SCRIPT(get_outline_text_localized_offset_y);
ZK_DECLARE_SCRIPT(get_outline_text_localized_height_offset);
ZK_DECLARE_SCRIPT(draw_set_font_localized);
ZK_DECLARE_SCRIPT(draw_text_ext_transformed_localized);
ZK_DECLARE_SCRIPT(draw_text_transformed_color_localized);
// Screen edges.
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(get_screen_center_x);
ZK_DECLARE_SCRIPT(get_screen_center_y);
ZK_DECLARE_SCRIPT(get_offset_y);
// Screen geometry and layout values.
ZK_DECLARE_SCRIPT(set_tate_mode);
ZK_DECLARE_SCRIPT(adjust_viewport);
ZK_DECLARE_SCRIPT(update_basic_buttons);
ZK_DECLARE_SCRIPT(UILayoutConfigManager);

namespace widgets {

// The number of locales: the size of the text manager's tables.
inline constexpr int32_t kLocaleCount = 12;
// The near-black of text outlines.
inline constexpr double kOutlineColour = 1710618;
// Touch devices polled by the widgets.
inline constexpr int32_t kTouchDevices = 10;

// A new array of the values ([a, b, ...]).
zk::Value Array(std::initializer_list<zk::Value> values);
// The position of touch device `device` in room coordinates, axis 0 (x) or 1 (y).
zk::Value TouchAt(const zk::Call& fn, const zk::Value& device, int32_t axis);
// The pointer (touch device 0) in view pixels, axis 0 (x) or 1 (y): its room
// position less the view's corner.
zk::Value PointerInView(zk::Call& fn, int32_t axis);
// Whether, in a desktop window, the left button went down in this step with
// the pointer on `sprite` drawn at (x, y) with horizontal scale `xscale` (1,
// or -1 mirrored about its origin), give or take a few view pixels.
bool ClickedOn(zk::Call& fn, const zk::Value& sprite, double x, double y, double xscale);
// Whether a page turner is updating a page not on show (whose lists then
// take no pointer).
bool OnHiddenPage();
// In a desktop window, a click on a page arrow of the page turner's current
// page (a page-arrow image; the mirrored one points left) presses the way it
// points, for the screen to turn the page as on the key.
void ClickPageArrows(zk::Call& fn, const zk::Value& pages);
// Whether, in a desktop window, the left button went down in this step with
// the pointer on a button prompt as it was last drawn (its label or its
// icon), give or take a few view pixels.
bool ButtonPromptClicked(zk::Call& fn, const zk::Value& prompt);
// Whether a value is undefined (a missing argument).
inline bool Missing(const zk::Value& value) { return value.Kind() == KIND_UNDEFINED; }
// The argument, or `fallback` when it is missing or undefined.
inline zk::Value ArgOr(const zk::Call& fn, int32_t i, const zk::Value& fallback) {
    return Missing(fn.arg(i)) ? fallback : fn.arg(i);
}

}  // namespace widgets
