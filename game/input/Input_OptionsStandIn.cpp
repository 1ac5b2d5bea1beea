// The option list, as far as the controls screen needs it: a column of
// outlined text options under one anchor, the highlighted one in gold, with
// the highlight moved by steps that wrap and the highlighted option's action
// called on request. No touch handling.
#include "framework/Framework.h"
#include "widgets/Widgets.h"

// Keeps a list of options in which a row's place decides everything else about it. `AddOption`
// spaces a row by that place, `mIndex` names the highlighted row by it, and `NextOption` and
// `SelectCurrentOption` move and use that index. Drawing reads each option's `x` and `y`, which
// start at 0 and are worked out from anchor and offset by the element's `Update`, so an update has
// to come before the first draw.
ZK_VARIABLE(elements)
ZK_VARIABLE(mText)
ZK_VARIABLE(mAction)
ZK_VARIABLE(mTag)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(offset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(GetOptionByTag)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)

using zk::Value;

namespace {
constexpr double kRowHeight = 16;
constexpr double kTextScale = 0.5;
constexpr double kHighlightColour = 3325695;  // gold (0xBBGGRR)
constexpr double kTextColour = 14935011;      // light grey

Value OptionAt(zk::Call& fn, const Value& i) { return fn.call(fun::ds_list_find_value, fn.self[var::elements], i); }
Value Count(zk::Call& fn) { return fn.call(fun::ds_list_size, fn.self[var::elements]); }
}  // namespace

ZK_CONSTRUCTOR(SelectableOption) {  // stands in until "Screen layout"
    fn.constructor(zkc_Script_UIElement_code, {});
    fn.self[var::mText] = fn.arg(0);
    fn.self[var::mAction] = fn.arg(1);
    fn.self[var::mTag] = fn.arg(2);
    // Anchor 1 measures from the middle of the reference area, so the horizontal offset of 0 set
    // in `AddOption` centres the option.
    fn.self[var::hAnchor] = zk::Int64(1);
}

ZK_METHOD(SelectableOptionsContainer, AddOption) {
    Value option = zk::New(fn, zkc_Script_SelectableOption_code, fn.arg(0), fn.arg(1), fn.arg(2));
    // The count is read before the option joins the list, so the first row sits at 0 and the third
    // at 2 * 16 = 32.
    zk::On(option)[var::offset] = widgets::Array({0.0, Count(fn) * kRowHeight});
    fn.callOn(fn.self.AsValue(), var::AddElement, option);
}

ZK_METHOD(SelectableOptionsContainer, NextOption) {
    const Value n = Count(fn);
    // An empty list would make the remainder below divide by zero.
    if (n == 0.0) return;
    // Adding n keeps a backward step from going negative: with 4 options, -1 from row 0 gives (0 -
    // 1 + 4) % 4 = 3. This holds for steps down to -n.
    fn.self[var::mIndex] = (fn.self[var::mIndex].Get() + fn.arg(0) + n) % n;
}

ZK_METHOD(SelectableOptionsContainer, SelectCurrentOption) {
    if (Count(fn) == 0.0) return;
    fn.callValue(zk::On(OptionAt(fn, fn.self[var::mIndex]))[var::mAction].Get());
}

ZK_METHOD(SelectableOptionsContainer, GetOptionByTag) {
    const Value n = Count(fn);
    for (Value i = 0; i < n; ++i) {
        Value option = OptionAt(fn, i);
        // When tags repeat, the earliest option in the list wins.
        if (zk::On(option)[var::mTag] == fn.arg(0)) return fn.ret(option);
    }
    // Callers get undefined when no tag matches and must check for it.
    fn.ret(Value::Undefined());
}

ZK_METHOD(SelectableOptionsContainer, Draw) {
    fn.call(zkc_Script_draw_set_font_localized);
    // Centred text matches the middle anchor, as `x` is the middle of the row.
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    const Value n = Count(fn);
    for (Value i = 0; i < n; ++i) {
        Value option = OptionAt(fn, i);
        const double colour = i == fn.self[var::mIndex] ? kHighlightColour : kTextColour;
        fn.call(zkc_Script_draw_outline_text_localized, zk::On(option)[var::x].Get(), zk::On(option)[var::y].Get(),
                zk::On(option)[var::mText].Get(), kTextScale, colour);
    }
}

ZK_CONSTRUCTOR(SelectableOptionsContainer) {  // stands in until "Screen layout"
    fn.constructor(zkc_Script_UIContainer_code,
                   {{var::AddOption, zkc_Method_SelectableOptionsContainer_AddOption},
                    {var::NextOption, zkc_Method_SelectableOptionsContainer_NextOption},
                    {var::SelectCurrentOption, zkc_Method_SelectableOptionsContainer_SelectCurrentOption},
                    {var::GetOptionByTag, zkc_Method_SelectableOptionsContainer_GetOptionByTag},
                    {var::Draw, zkc_Method_SelectableOptionsContainer_Draw}},
                   fn.arg(0), fn.arg(1));
    // The index is 0 even while the list is empty, hence the count checks before it is used.
    fn.self[var::mIndex] = 0.0;
}
