// The widget protocol: `UIElement`, placed by anchors and an offset inside
// its parent (or the view of camera 0), and `UIContainer`, which keeps its
// children in a list, updates them in two passes and draws them in order.
// Positions are resolved afresh on every call; nothing is cached.
//   ---- UIElement
//   ---- UIContainer
//   ---- Shared helpers
#include "input/Input_Codes.h"
#include "widgets/Widgets.h"

#include <algorithm>
#include <cmath>

ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(parent)
ZK_VARIABLE(active)
ZK_VARIABLE(visible)
ZK_VARIABLE(elements)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(Cleanup)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)

namespace {

// One axis of the position rules: 0 horizontal (left, width, hAnchor,
// offset[0]), 1 vertical (top, height, vAnchor, offset[1]).
struct Axis {
    const zk::VariableName& anchor;
    const zk::VariableName& extent;
    const zk::VariableName& origin;
    int32_t index;
};
const Axis& AxisOf(int32_t index) {
    static const Axis axes[] = {{var::hAnchor, var::width, var::GetGlobalLeft, 0},
                                {var::vAnchor, var::height, var::GetGlobalTop, 1}};
    return axes[index];
}

// The parent's origin and extent on one axis: the view of camera 0 (origin
// 0) for an element without a parent.
void ParentFrame(zk::Call& fn, const Axis& axis, zk::Value& origin, zk::Value& extent) {
    zk::Value parent = fn.self[var::parent];
    if (parent == noone) {
        origin = 0.0;
        zk::Value camera = fn.builtin(var::view_camera)[0];
        extent = axis.index == 0 ? fn.call(fun::camera_get_view_width, camera)
                                 : fn.call(fun::camera_get_view_height, camera);
        return;
    }
    origin = fn.callOn(parent, axis.origin);
    extent = zk::On(parent)[axis.extent];
}

// An element's anchor point on one axis.
zk::Value ElementPosition(zk::Call& fn, int32_t index) {
    const Axis& axis = AxisOf(index);
    zk::Value origin, extent;
    ParentFrame(fn, axis, origin, extent);
    zk::Value anchor = fn.self[axis.anchor];
    zk::Value offset = fn.self[var::offset][index];
    if (anchor == 0.0) return origin + offset;
    if (anchor == 1.0) return origin + extent / 2.0 + offset;
    return origin + extent - offset;
}

// A container's near edge on one axis: centred by its middle, or kept
// `offset` from the far edge by its own far edge.
zk::Value ContainerPosition(zk::Call& fn, int32_t index) {
    const Axis& axis = AxisOf(index);
    zk::Value origin, extent;
    ParentFrame(fn, axis, origin, extent);
    zk::Value anchor = fn.self[axis.anchor];
    zk::Value offset = fn.self[var::offset][index];
    zk::Value size = fn.self[axis.extent];
    if (anchor == 0.0) return origin + offset;
    if (anchor == 1.0) return origin + extent / 2.0 + offset - size / 2.0;
    return origin + extent - offset - size;
}

}  // namespace

// ---- UIElement

// Update = function(_) { x = GetGlobalLeft(); y = GetGlobalTop(); };
ZK_METHOD(UIElement, Update) {
    fn.line(2);
    fn.self[var::x] = fn.callOn(fn.self.AsValue(), var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(fn.self.AsValue(), var::GetGlobalTop);
}
ZK_METHOD(UIElement, PostUpdate) {}
ZK_METHOD(UIElement, Draw) {}
ZK_METHOD(UIElement, GetGlobalLeft) { fn.ret(ElementPosition(fn, 0)); }
ZK_METHOD(UIElement, GetGlobalTop) { fn.ret(ElementPosition(fn, 1)); }

ZK_CONSTRUCTOR(UIElement) {
    fn.constructor({{var::Update, zkc_Method_UIElement_Update},
                    {var::PostUpdate, zkc_Method_UIElement_PostUpdate},
                    {var::Draw, zkc_Method_UIElement_Draw},
                    {var::GetGlobalLeft, zkc_Method_UIElement_GetGlobalLeft},
                    {var::GetGlobalTop, zkc_Method_UIElement_GetGlobalTop}});
    fn.self[var::hAnchor] = zk::Int64(0);
    fn.self[var::vAnchor] = zk::Int64(0);
    fn.self[var::offset] = widgets::Array({0.0, 0.0});
    fn.self[var::parent] = noone;
    fn.self[var::active] = zk::Value::Bool(true);
    fn.self[var::visible] = zk::Value::Bool(true);
    fn.self[var::x] = 0.0;
    fn.self[var::y] = 0.0;
}

// ---- UIContainer

ZK_METHOD(UIContainer, GetGlobalLeft) { fn.ret(ContainerPosition(fn, 0)); }
ZK_METHOD(UIContainer, GetGlobalTop) { fn.ret(ContainerPosition(fn, 1)); }

// AddElement = function(element) { element.parent = self; ds_list_add(elements, element); };
ZK_METHOD(UIContainer, AddElement) {
    fn.line(2);
    zk::On(fn.arg(0))[var::parent] = fn.self.AsValue();
    fn.line(3);
    fn.call(fun::ds_list_add, fn.self[var::elements], fn.arg(0));
}

// Cleanup = function() { every entry = undefined; ds_list_destroy(elements); };
ZK_METHOD(UIContainer, Cleanup) {
    zk::Value list = fn.self[var::elements];
    zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) fn.call(fun::ds_list_set, list, i, zk::Value::Undefined());
    fn.call(fun::ds_list_destroy, list);
}

// Update = function(a) { var n = ds_list_size(elements);
//     for (i < n) elements[| i].Update(a); for (i < n) elements[| i].PostUpdate(a); };
ZK_METHOD(UIContainer, Update) {
    zk::Value list = fn.self[var::elements];
    zk::Value n = fn.call(fun::ds_list_size, list);
    const zk::Value& a = fn.arg(0);  // undefined when none was given
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::Update, a);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::PostUpdate, a);
}

ZK_METHOD(UIContainer, Draw) {
    if (!fn.self[var::visible].Get()) return;
    zk::Value list = fn.self[var::elements];
    zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, list, i), var::Draw);
}

ZK_CONSTRUCTOR(UIContainer) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::GetGlobalLeft, zkc_Method_UIContainer_GetGlobalLeft},
                    {var::GetGlobalTop, zkc_Method_UIContainer_GetGlobalTop},
                    {var::AddElement, zkc_Method_UIContainer_AddElement},
                    {var::Cleanup, zkc_Method_UIContainer_Cleanup},
                    {var::Update, zkc_Method_UIContainer_Update},
                    {var::Draw, zkc_Method_UIContainer_Draw}});
    fn.self[var::elements] = fn.call(fun::ds_list_create);
    fn.self[var::width] = fn.arg(0);
    fn.self[var::height] = fn.arg(1);
}

// ---- Shared helpers

ZK_DECLARE_SCRIPT(device_mouse_x_ext);
ZK_DECLARE_SCRIPT(device_mouse_y_ext);

namespace widgets {

zk::Value Array(std::initializer_list<zk::Value> values) {
    zk::Value array = zk::NewArray();
    int32_t i = 0;
    for (const zk::Value& v : values) zk::Store(array, i++, v);
    return array;
}

// A touch position in the coordinates of the picture the player sees.
zk::Value TouchAt(const zk::Call& fn, const zk::Value& device, int32_t axis) {
    return fn.call(axis == 0 ? zkc_Script_device_mouse_x_ext : zkc_Script_device_mouse_y_ext, device);
}

zk::Value PointerInView(zk::Call& fn, int32_t axis) {
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    return TouchAt(fn, 0.0, axis) -
           fn.call(axis == 0 ? fun::camera_get_view_x : fun::camera_get_view_y, camera);
}

// The picture's middle, and a square around it half its larger side and
// kClickMargin more from it, so that a small arrow is easy to hit.
bool ClickedOn(zk::Call& fn, const zk::Value& sprite, double x, double y, double xscale) {
    constexpr double kClickMargin = 6;
    if (!framework::TargetDesktopSetting() || !fn.call(fun::mouse_check_button_pressed, mb_left)) return false;
    const double w = fn.call(fun::sprite_get_width, sprite).Real();
    const double h = fn.call(fun::sprite_get_height, sprite).Real();
    const double cx = x + xscale * (w / 2 - fn.call(fun::sprite_get_xoffset, sprite).Real());
    const double cy = y + h / 2 - fn.call(fun::sprite_get_yoffset, sprite).Real();
    const double reach = std::max(w, h) / 2 + kClickMargin;
    return std::fabs(PointerInView(fn, 0).Real() - cx) <= reach && std::fabs(PointerInView(fn, 1).Real() - cy) <= reach;
}

}  // namespace widgets
