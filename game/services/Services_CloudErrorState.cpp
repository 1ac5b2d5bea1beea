// `CloudErrorState`, the cloud error panel: a dark band opening down from
// the top of the view with the last cloud error in it, drawn from the
// cloud-save controller's `mErrorT` and `mErrorMsg`. It blocks the screens
// beneath; the controller closes it and pops it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "services/Services.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(mErrorT)
ZK_VARIABLE(mErrorMsg)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_text_ext_transformed)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_get_colour)

using zk::Value;

ZK_METHOD(CloudErrorState, Nothing) {}

// OnDraw = function() {
//     with (o_CloudSaveController) {
//         var width = get_screen_right() - get_screen_left();
//         var half = (get_screen_bottom() - get_screen_top()) * 0.5;
//         draw_sprite_ext(s_Pixel, 0, get_screen_left(), get_screen_top(), width, half * mErrorT, 0, c_black, 0.65);
//         draw_set_font(fnt_main); draw_set_halign(fa_left); draw_set_valign(fa_top);
//         var colour = draw_get_colour(); draw_set_colour(c_white);
//         draw_text_ext_transformed(10, mErrorT * (10 + get_offset_y()), mErrorMsg, 20, (width - 20) / 0.4,
//                                   0.4, 0.4 * mErrorT, 0);
//         draw_set_colour(colour);
//     }
// };
ZK_METHOD(CloudErrorState, OnDraw) {
    ZK_WITH(obj::o_CloudSaveController.AsValue()) {
        const Value left = fn.call(zkc_Script_get_screen_left), top = fn.call(zkc_Script_get_screen_top);
        const Value width = fn.call(zkc_Script_get_screen_right) - left;
        const Value half = (fn.call(zkc_Script_get_screen_bottom) - top) * 0.5;
        const Value t = fn.self[var::mErrorT];
        fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, width, half * t, 0.0, 0.0, 0.65);
        fn.call(fun::draw_set_font, fnt::fnt_main);
        fn.call(fun::draw_set_halign, 0.0);
        fn.call(fun::draw_set_valign, 0.0);
        // The message in white over the dark band: in whatever colour the
        // screens below left set it could not be read.
        const Value colour = fn.call(fun::draw_get_colour);
        fn.call(fun::draw_set_colour, c_white);
        fn.call(fun::draw_text_ext_transformed, 10.0, t * (fn.call(zkc_Script_get_offset_y) + 10.0),
                fn.self[var::mErrorMsg].Get(), 20.0, (width - 20.0) / 0.4, 0.4, t * 0.4, 0.0);
        fn.call(fun::draw_set_colour, colour);
    }
}

ZK_CONSTRUCTOR(CloudErrorState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnEnter, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnUpdate, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnExit, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnPause, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnResume, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnEvent, zkc_Method_CloudErrorState_Nothing},
                                               {var::OnDraw, zkc_Method_CloudErrorState_OnDraw}});
}
