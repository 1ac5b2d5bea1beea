// The bounding-box helpers (`bbox_function`): an instance's box edges moved
// by its sub-pixel offset, its position minus that position rounded, so that
// the box follows a position that is not a whole number.
#include "modes/Modes.h"

ZK_VARIABLE(bbox_left_real)
ZK_VARIABLE(bbox_right_real)
ZK_VARIABLE(bbox_top_real)
ZK_VARIABLE(bbox_bottom_real)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(bbox_left)
ZK_BUILTIN_VARIABLE(bbox_right)
ZK_BUILTIN_VARIABLE(bbox_top)
ZK_BUILTIN_VARIABLE(bbox_bottom)
ZK_FUNCTION(round)
ZK_FUNCTION(method)

namespace {
// position + edge + extra - round(position), read from the instance given.
zk::Value Edge(zk::Call& fn, const zk::VariableName& position, const zk::VariableName& edge, double extra) {
    const zk::Value& target = fn.arg(0);
    const zk::Value p = zk::On(target)[position];
    const zk::Value e = zk::On(target)[edge];
    return p + e + extra - fn.call(fun::round, p);
}
}  // namespace

// function bbox_left_real(inst) { return inst.x + inst.bbox_left - round(inst.x); }
ZK_SCRIPT(bbox_left_real) {
    fn.line(1);
    fn.ret(Edge(fn, var::x, var::bbox_left, 0));
}
// function bbox_right_real(inst) { return inst.x + inst.bbox_right + 1 - round(inst.x); }
ZK_SCRIPT(bbox_right_real) {
    fn.line(1);
    fn.ret(Edge(fn, var::x, var::bbox_right, 1));
}
// function bbox_top_real(inst) { return inst.y + inst.bbox_top - round(inst.y); }
ZK_SCRIPT(bbox_top_real) {
    fn.line(1);
    fn.ret(Edge(fn, var::y, var::bbox_top, 0));
}
// function bbox_bottom_real(inst) { return inst.y + inst.bbox_bottom + 1 - round(inst.y); }
ZK_SCRIPT(bbox_bottom_real) {
    fn.line(1);
    fn.ret(Edge(fn, var::y, var::bbox_bottom, 1));
}

// The unit's global code: the four helpers under their global names.
ZK_GLOBAL_SCRIPT(bbox_function) {
    const zk::Value none = zk::Value::Undefined();
    fn.line(1);
    zk::global[var::bbox_left_real] = fn.call(fun::method, none, zk::FunctionRef(zkc_Script_bbox_left_real_code));
    fn.line(2);
    zk::global[var::bbox_right_real] = fn.call(fun::method, none, zk::FunctionRef(zkc_Script_bbox_right_real_code));
    fn.line(3);
    zk::global[var::bbox_top_real] = fn.call(fun::method, none, zk::FunctionRef(zkc_Script_bbox_top_real_code));
    fn.line(4);
    zk::global[var::bbox_bottom_real] = fn.call(fun::method, none, zk::FunctionRef(zkc_Script_bbox_bottom_real_code));
}
