// The play state's drawing: the screen border, then inside the panel's
// surface the backdrop, the background's effects, beat bars, layers and
// clouds, the spawner's layer, the hit overlay, the score, the two warnings,
// the floating texts, trails, saws, pick-ups, the player and the effects;
// the panel shown through the mode's shader piece; then the spawner's gauge
// and the controls. And the panel re-placed when the screen changes shape.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

// Paints one frame of the round from back to front. OnDraw opens the panel's surface with
// BeginDraw, hands the background, score, warnings and actors to the helpers below, and closes the
// surface between the mode builder's StartDraw and EndDraw; what follows lies outside the panel.
// The spawner's sudden death flag becomes an index, 0 or 1, that picks the variant of colours and
// sprites. Drawing also changes state: the warnings' clocks and the sliding text's position
// advance here, so they move only on drawn frames. OnResize places the panel by the same formulas
// as the play state's step.
ZK_VARIABLE(dt2)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(textManager)
ZK_VARIABLE(backgroundFX)
ZK_VARIABLE(scoreDisplay)
ZK_VARIABLE(scoreDisplaySize)
ZK_VARIABLE(scoreDisplayOffsetX)
ZK_VARIABLE(scoreDisplayOffsetY)
ZK_VARIABLE(timeupDisplay)
ZK_VARIABLE(bgColor)
ZK_VARIABLE(bgSprite)
ZK_VARIABLE(bgTile)
ZK_VARIABLE(cloudColor)
ZK_VARIABLE(bgFxFunc)
ZK_VARIABLE(bgFxFunc2)
ZK_VARIABLE(bgFxFunc3)
ZK_VARIABLE(barScale)
ZK_VARIABLE(barColor)
ZK_VARIABLE(barOffset)
ZK_VARIABLE(scoreColor)
ZK_VARIABLE(warningColor)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(mHeightScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mTextColor)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mDrawCloud)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mIsSuddenDeath)
ZK_VARIABLE(mGamePanel)
ZK_VARIABLE(mCloudRenderer)
ZK_VARIABLE(mBgMusicBars)
ZK_VARIABLE(mScoreDisplay)
ZK_VARIABLE(mSawSpawner)
ZK_VARIABLE(mGameModeBuilder)
ZK_VARIABLE(mComboText)
ZK_VARIABLE(mScoreMultiplierText)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mPanelYOffset)
ZK_VARIABLE(mBgIndex)
ZK_VARIABLE(mBgOffset)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mDrawDeathQuad)
ZK_VARIABLE(mDisplayWarning)
ZK_VARIABLE(mDisplayWarningElapsed)
ZK_VARIABLE(mDisplayWarningX)
ZK_VARIABLE(mDisplayWarningInvisible)
ZK_VARIABLE(mDisplayWarningInvisibleElapsed)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mPauseButton)
ZK_VARIABLE(AdjustPanelScale)
ZK_VARIABLE(BeginDraw)
ZK_VARIABLE(EndDraw)
ZK_VARIABLE(StartDraw)
ZK_VARIABLE(Draw)
ZK_VARIABLE(DrawUI)
ZK_VARIABLE(OnResize)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(draw_sprite_tiled_ext)
ZK_FUNCTION(random_range)
ZK_FUNCTION(clamp)
ZK_FUNCTION(sin)
ZK_FUNCTION(round)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(string_width)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(draw_all_vudirivud);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);

namespace {
// The hit overlay's red and the score's grey during the hit.
constexpr double kDeathRed = 3163848, kHitGrey = 14935011;
// The warnings' line below the panel's middle, in play-area units.
constexpr double kWarningLine = 66;

// Wrapped once because several members, such as the pause button and the effect functions, may be
// undefined and must be tested before a call on them.
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }
// Reads a setting afresh from the global save data, so a changed option shows on the next drawn
// frame.
zk::Value Save(const zk::VariableName& name) { return zk::On(zk::global[var::saveData].Get())[name]; }
// The background's field must hold an array with two entries: index 0 for normal play, index 1 for
// sudden death.
zk::Value Pair(const zk::Value& bg, const zk::VariableName& name, int32_t sd) { return zk::At(zk::On(bg)[name].Get(), sd); }

// draw_sprite_special(sprite_index, frame, x, y, image_xscale, ...) of the instance in fn.self.
void DrawOwn(zk::Call& fn, const zk::Value& frame, const zk::Value& x, const zk::Value& y, const zk::Value& alpha) {
    // Alpha is a parameter rather than the instance's own image_alpha because the afterimages pass
    // a stepped value. The rest comes from fn.self, so the call belongs inside a ZK_WITH block,
    // where fn.self is the visited instance.
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), frame, x, y, fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(), alpha);
}

// The background: backdrop, then (with background effects on) its effect
// functions, beat bars, far and near layers and the clouds.
void DrawBackground(zk::Call& fn, const zk::Value& bg, int32_t sd) {
    const zk::Value panel = fn.self[var::mGamePanel];
    const zk::Value width = zk::On(panel)[var::width], height = zk::On(panel)[var::height];
    // The sprite is paired by sudden death, but the tile is a single sprite whose frame number
    // makes that choice instead.
    const zk::Value sprite = Pair(bg, var::bgSprite, sd), tile = zk::On(bg)[var::bgTile];
    fn.line(8);
    // A background without a tile gets a flat fill: the pixel sprite stretched by the panel's
    // width and height in the paired colour. Otherwise the tile repeats at three times its size,
    // with frame 1 in sudden death.
    if (tile == noone)
        fn.call(zkc_Script_draw_sprite_special, spr::s_Pixel, 0.0, 0.0, 0.0, width, height, 0.0, Pair(bg, var::bgColor, sd), 1.0);
    else
        fn.call(fun::draw_sprite_tiled_ext, tile, static_cast<double>(sd), 0.0, 0.0, 3.0, 3.0, c_white, 1.0);
    fn.line(11);
    // With background effects off the backdrop stands alone; the two layers and the clouds are
    // skipped along with the effects.
    if (!Save(var::backgroundFX)) return;
    const zk::Value sdValue = static_cast<double>(sd);
    const zk::Value fx1 = zk::On(bg)[var::bgFxFunc], fx2 = zk::On(bg)[var::bgFxFunc2], fx3 = zk::On(bg)[var::bgFxFunc3];
    fn.line(12);
    // The three effect functions are optional per background. This first one receives the score as
    // its second argument, while the other two receive the panel's height.
    if (Defined(fn, fx1)) fn.callValue(fx1, sdValue, fn.self[var::mScore].Get());
    fn.line(13);
    const zk::Value bars = fn.self[var::mBgMusicBars];
    // The bars take their scale and colour from fields, so both must be assigned before Draw,
    // which receives just the offset.
    zk::On(bars)[var::mHeightScale] = zk::On(bg)[var::barScale].Get();
    zk::On(bars)[var::mColor] = Pair(bg, var::barColor, sd);
    fn.callOn(bars, var::Draw, zk::On(bg)[var::barOffset].Get());
    fn.line(14);
    if (Defined(fn, fx2)) fn.callValue(fx2, sdValue, height);
    // OnEvent sets this offset on a beat and OnUpdate shrinks it back towards zero, which makes
    // the layers jump and settle.
    const zk::Value bounce = fn.self[var::mBgOffset];
    fn.line(15);
    // The far layer is frame 1 and moves by 0.4 of the bounce, the near one is frame 0 and moves
    // by all of it. An offset of 2.5 lifts them by 1 and 2.5, which gives depth. The second effect
    // is drawn behind both layers and the third between them.
    fn.call(zkc_Script_draw_sprite_special, sprite, 1.0, 0.0, height - bounce * 0.4, 1.0, 1.0, 0.0, c_white, 1.0);
    fn.line(16);
    if (Defined(fn, fx3)) fn.callValue(fx3, sdValue, height);
    fn.line(17);
    fn.call(zkc_Script_draw_sprite_special, sprite, 0.0, 0.0, height - bounce, 1.0, 1.0, 0.0, c_white, 1.0);
    fn.line(18);
    // The mode decides whether there are clouds; they come last and so cover the near layer.
    if (zk::On(fn.self[var::mGameModeBuilder].Get())[var::mDrawCloud].Get())
        fn.callOn(fn.self[var::mCloudRenderer].Get(), var::Draw, Pair(bg, var::cloudColor, sd));
}

// The score, shaking and grey during the hit.
void DrawScore(zk::Call& fn, const zk::Value& bg, int32_t sd) {
    fn.line(22);
    if (!Save(var::scoreDisplay)) return;
    // The flag is up from the player's death until the death has been shown, so the shake lasts
    // exactly as long as the red overlay.
    const bool hit = static_cast<bool>(fn.self[var::mDrawDeathQuad].Get());
    fn.line(23);
    // Each axis gets its own random shift of up to 1.5 either way, drawn anew per frame; without a
    // hit no random number is taken.
    const zk::Value dx = hit ? fn.call(fun::random_range, -1.5, 1.5) : zk::Value(0.0);
    const zk::Value dy = hit ? fn.call(fun::random_range, -1.5, 1.5) : zk::Value(0.0);
    const zk::Value display = fn.self[var::mScoreDisplay];
    fn.line(24);
    // The grey stands in for the background's score colour while the red overlay lies behind the
    // score.
    zk::On(display)[var::mTextColor] = hit ? zk::Value(kHitGrey) : Pair(bg, var::scoreColor, sd);
    fn.line(25);
    zk::On(display)[var::mScale] = Save(var::scoreDisplaySize);
    fn.line(26);
    const zk::Value panel = fn.self[var::mGamePanel];
    // The score sits 6 units above the panel's middle, moved by the shake and by the player's
    // saved offsets. A panel 240 high with no shake or offset gives y = 114.
    fn.callOn(display, var::Draw, zk::On(panel)[var::width].Get() / 2.0 + dx + Save(var::scoreDisplayOffsetX),
              zk::On(panel)[var::height].Get() / 2.0 - 6.0 + dy + Save(var::scoreDisplayOffsetY), 3.0);
}

// The two warnings, timed on unscaled time.
void DrawWarnings(zk::Call& fn, const zk::Value& bg) {
    // Text here is placed in units three times finer than the panel's, hence the factor. A panel
    // height of 240 would give (120 + 66) * 3 = 558.
    const zk::Value lineY = (zk::On(fn.self[var::mGamePanel].Get())[var::height].Get() / 2.0 + kWarningLine) * 3.0;
    const zk::Value colour = zk::On(bg)[var::warningColor];
    const zk::Value dt2 = zk::global[var::dt2];
    fn.line(30);
    // The flag is not cleared here; the notice ends because the clock passes 3.5, after which
    // neither the clock nor the text is touched.
    if (fn.self[var::mDisplayWarningInvisible].Get() && fn.self[var::mDisplayWarningInvisibleElapsed].Get() < 3.5) {
        fn.line(31);
        fn.self[var::mDisplayWarningInvisibleElapsed] += dt2;
        const zk::Value elapsed = fn.self[var::mDisplayWarningInvisibleElapsed];
        fn.line(32);
        // Clamping first keeps the result in range: alpha stays 1 until 2.5, is 0.5 at 3.0 and
        // reaches 0 at 3.5.
        const zk::Value alpha = fn.call(zkc_Script_map_range, 2.5, 3.5, 1.0, 0.0, fn.call(fun::clamp, elapsed, 2.5, 3.5));
        fn.line(33);
        // The text shrinks into place, from double size at 0 through 1.5 at 0.1 to 1 from 0.2
        // onwards. The locale's factor is applied afterwards, so locale 0 settles at 1.2 and the
        // others at 1.5.
        zk::Value scale = fn.call(zkc_Script_map_range, 0.0, 0.2, 2.0, 1.0, fn.call(fun::clamp, elapsed, 0.0, 0.2));
        scale *= zk::On(zk::global[var::textManager].Get())[var::mLocale].Get() == 0.0 ? 1.2 : 1.5;
        fn.line(34);
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_halign, 1.0);
        fn.call(fun::draw_set_valign, 1.0);
        fn.line(35);
        fn.call(zkc_Script_draw_text_transformed_color_localized, 210.0, lineY,
                fn.call(zkc_Script_get_text, ZK_STR("you_are_invisible")), scale, scale, 0.0, colour, alpha);
    }
    fn.line(37);
    if (!fn.self[var::mDisplayWarning].Get()) return;
    fn.line(38);
    // Clock and position advance before the display option is tested, so with the text switched
    // off the warning still runs its course and clears its flag.
    fn.self[var::mDisplayWarningElapsed] += dt2;
    fn.self[var::mDisplayWarningX] -= dt2 * 85.0;
    const zk::Value text = fn.call(zkc_Script_get_text, ZK_STR("time_running_out"));
    fn.line(39);
    if (Save(var::timeupDisplay)) {
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_halign, 0.0);
        fn.call(fun::draw_set_valign, 1.0);
        // The sine's sign flips about every 0.031 of elapsed time, so the alpha flickers between
        // 0.9 and 0.6 instead of fading.
        const double alpha = fn.call(fun::sin, fn.self[var::mDisplayWarningElapsed].Get() * 100.0) > 0.0 ? 0.9 : 0.6;
        fn.call(zkc_Script_draw_text_transformed_color_localized, fn.self[var::mDisplayWarningX].Get(), lineY, text, 1.5,
                1.5, 0.0, colour, alpha);
    }
    fn.line(42);
    // The text is left-aligned and drawn at 1.5 times its size, so it has left the panel once x is
    // below minus that width: a measured width of 200 ends the warning below -300.
    if (fn.self[var::mDisplayWarningX].Get() < -(fn.call(fun::string_width, text) * 1.5))
        fn.self[var::mDisplayWarning] = zk::Value::Bool(false);
}

// Trails, saws, pick-ups (frame 1 under frame 0), afterimages, the player
// and the one-shot effects.
void DrawActors(zk::Call& fn) {
    // ZK_WITH makes each instance fn.self in turn, so the Draw fetched is that instance's own
    // method, not the state's.
    fn.line(46);
    ZK_WITH(obj::o_BgFx.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    fn.line(47);
    ZK_WITH(obj::o_SawTrail.AsValue())
    DrawOwn(fn, fn.self[var::image_index].Get(), fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_alpha].Get());
    fn.line(48);
    fn.call(zkc_Script_draw_all_vudirivud, fn.self[var::mMode].Get());
    fn.line(49);
    // Two full passes keep frame 1 of each pick-up beneath frame 0 of all of them. Drawing both
    // frames per instance would let a later pick-up's frame 1 cover its neighbour.
    for (double frame : {1.0, 0.0}) {
        ZK_WITH(obj::o_Collectible.AsValue())
        DrawOwn(fn, frame, fn.call(fun::round, fn.self[var::x].Get()), fn.call(fun::round, fn.self[var::y].Get()),
                fn.self[var::image_alpha].Get());
    }
    fn.line(51);
    ZK_WITH(obj::o_TrailFx.AsValue()) {
        // The shader is set and reset around each afterimage, so the player and effects drawn next
        // are not turned into silhouettes.
        fn.call(fun::shader_set, shd::sh_Silhouette);
        zk::Value levels = zk::NewArray();
        zk::Store(levels, 0, 0.6);
        zk::Store(levels, 1, 0.7);
        zk::Store(levels, 2, 0.8);
        DrawOwn(fn, fn.self[var::image_index].Get(), fn.call(fun::round, fn.self[var::x].Get()),
                fn.call(fun::round, fn.self[var::y].Get()),
                fn.call(zkc_Script_posterize, levels, fn.self[var::image_alpha].Get()));
        fn.call(fun::shader_reset);
    }
    // The player comes after the afterimages and so covers its own trail; the one-shot effects lie
    // on top of both.
    fn.line(53);
    ZK_WITH(obj::o_Player.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    ZK_WITH(obj::o_BaseFx.AsValue()) fn.callValue(fn.self[var::Draw].Get());
}
}  // namespace

// OnDraw = function() { (its 23 steps) };
// Nothing is drawn before the room start has built the round.
ZK_METHOD(GamePlayState, OnDraw) {
    // The spawner's presence stands for the whole round being built; the code below uses the
    // panel, builder and texts without further tests.
    if (!Defined(fn, fn.self[var::mSawSpawner].Get())) return;
    fn.line(2);
    ZK_WITH(obj::o_ScreenBorder.AsValue()) fn.callValue(fn.self[var::Draw].Get());
    fn.line(3);
    // The first two factors weigh colour and the last two alpha, so what is drawn next blends its
    // transparency by a rule of its own.
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 6.0, 5.0, 11.0);
    const zk::Value spawner = fn.self[var::mSawSpawner];
    // Turned into a number once per frame so that the background and the score agree on the
    // variant.
    const int32_t sd = zk::On(spawner)[var::mIsSuddenDeath].Get() ? 1 : 0;
    const zk::Value panel = fn.self[var::mGamePanel], builder = fn.self[var::mGameModeBuilder];
    const zk::Value scale = fn.self[var::mPanelScale];
    fn.line(5);
    // The hold spans BeginDraw alone; the drawing that follows, EndDraw included, runs with it
    // released.
    modes::HoldPanelShadow(true);
    fn.callOn(panel, var::BeginDraw, scale);
    modes::HoldPanelShadow(false);
    const zk::Value bg = zk::At(zk::global[var::backgrounds], fn.self[var::mBgIndex].Get().Int());
    DrawBackground(fn, bg, sd);
    fn.line(19);
    fn.callOn(spawner, var::Draw);
    fn.line(20);
    // The red quad hides the background and the spawner's layer. The score, texts, player and
    // effects are drawn after it and stay visible.
    if (fn.self[var::mDrawDeathQuad].Get())
        fn.call(zkc_Script_draw_sprite_special, spr::s_Pixel, 0.0, 0.0, 0.0, zk::On(panel)[var::width].Get(),
                zk::On(panel)[var::height].Get(), 0.0, kDeathRed, 1.0);
    DrawScore(fn, bg, sd);
    DrawWarnings(fn, bg);
    fn.line(44);
    fn.callOn(fn.self[var::mComboText].Get(), var::Draw, 3.0);
    fn.callOn(fn.self[var::mScoreMultiplierText].Get(), var::Draw, 3.0);
    DrawActors(fn);
    fn.line(55);
    // The builder's pair must enclose the panel's EndDraw, since that is the call that puts the
    // finished surface on screen. EndDraw gets the same scale as BeginDraw, held in a local.
    fn.callOn(builder, var::StartDraw);
    fn.callOn(panel, var::EndDraw, scale);
    fn.callOn(builder, var::EndDraw);
    fn.line(56);
    // Drawn after the surface is closed, so the gauge does not pass through the builder's
    // StartDraw and EndDraw.
    fn.callOn(spawner, var::DrawUI);
    fn.line(57);
    // The on-screen buttons are left out when the game is drawn for a controller.
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(58);
    const zk::Value pause = fn.self[var::mPauseButton];
    // The pause button is also left out while a screen capture instance exists, and in rounds that
    // have no such button.
    if (!fn.call(fun::instance_exists, obj::o_ScreenCapture) && Defined(fn, pause)) fn.callOn(pause, var::Draw);
}

// OnResize = function() {
//     AdjustPanelScale(); var offset = get_offset_y();
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale;
//     mGamePanel.y = 26 + offset + mPanelYOffset;
//     if (mSawSpawner != undefined) mSawSpawner.OnResize();
// };
ZK_METHOD(GamePlayState, OnResize) {
    fn.line(2);
    // The scale must be settled first, because centring the panel below depends on it.
    fn.callOn(fn.self.AsValue(), var::AdjustPanelScale);
    const zk::Value offset = fn.call(zkc_Script_get_offset_y);
    const zk::Value panel = fn.self[var::mGamePanel];
    fn.line(3);
    // Half the scaled width is taken from the screen's centre: centre 640, width 100 and scale 2
    // give x = 540.
    zk::On(panel)[var::x] = fn.call(zkc_Script_get_screen_center_x) -
                            zk::On(panel)[var::width].Get() / 2.0 * fn.self[var::mPanelScale].Get();
    fn.line(4);
    // The offset that the death fall animates is included, so a resize during the slide does not
    // throw the panel back to its resting place.
    zk::On(panel)[var::y] = 26.0 + offset + fn.self[var::mPanelYOffset].Get();
    fn.line(5);
    const zk::Value spawner = fn.self[var::mSawSpawner];
    // A resize can arrive before the round is built, when there is no spawner yet; the panel, by
    // contrast, must already exist.
    if (Defined(fn, spawner)) fn.callOn(spawner, var::OnResize);
}
