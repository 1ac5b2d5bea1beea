// `SteamLeaderboardState`, the Steam build's own leaderboard table: ten rows
// (`SteamScoreEntry`) on one page under the title and the caption "CLASSIC
// MODE: GLOBAL", the mascot beside it and a drifting tiled background. On
// entry it asks Steam for the scores around the player and for the friends'
// scores; when the service announces downloaded entries (bus event 64) the
// rows are filled from its global list, centred on the player's own entry,
// which is drawn in gold. Up and down scroll with key repeat; quit leaves
// together with the waiting screen beneath. Only the Steam service pushes
// it, so this build never shows it.
//   ---- Rows
//   ---- The screen
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens.h"
#include "services/Services.h"
#include "widgets/Widgets.h"

#include <algorithm>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(dynamicFont)
ZK_VARIABLE(dt)
ZK_VARIABLE(evt)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(mLeaderboardIDs)
ZK_VARIABLE(mPlayerID)
ZK_VARIABLE(mTableProperties)
ZK_VARIABLE(mKeyPressElapsed)
ZK_VARIABLE(mBackgroundElapsed)
ZK_VARIABLE(mTitle)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mEntries)
ZK_VARIABLE(mMenuKing)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mText)
ZK_VARIABLE(mHAlign)
ZK_VARIABLE(mAmplitude)
ZK_VARIABLE(mRank)
ZK_VARIABLE(mUsername)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mID)
ZK_VARIABLE(offset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(scoreRequestGlobalID)
ZK_VARIABLE(scoreRequestFriendsID)
ZK_VARIABLE(mScoreGlobalEntries)
ZK_VARIABLE(mScoreFriendsEntries)
ZK_VARIABLE(rank)
ZK_VARIABLE(name)
ZK_VARIABLE(score)
ZK_VARIABLE(userID)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(PopulateTable)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(UpdateX)
ZK_VARIABLE(_DrawEntry)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(AddPage)
ZK_VARIABLE(GetPageCount)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(PopState)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(CheckButtonPressed)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
// The member `friend`, under a name C++ allows.
namespace var {
inline ::zk::VariableName friend_{"friend", false};
}
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_text_color)
ZK_FUNCTION(draw_sprite_tiled_ext)
ZK_FUNCTION(floor)
ZK_FUNCTION(method)
ZK_FUNCTION(sin)
ZK_FUNCTION(string)
ZK_FUNCTION(string_copy)
ZK_FUNCTION(string_length)
ZK_FUNCTION(window_get_width)
ZK_FUNCTION(window_get_height)
ZK_DECLARE_SCRIPT(MenuVaraduv);

using zk::Value;

namespace {

// Row text, the player's own row, and the shadows beneath.
constexpr double kRowColour = 0xE3E3E3, kPlayerColour = 0x24CBDD, kShadowColour = 0x1A1A1A;
// Names longer than this are cut and marked with "..".
constexpr double kNameLength = 16;
constexpr int32_t kRows = 10;
constexpr double kRowHeight = 20;
// Seconds between the rows a held up or down scrolls.
constexpr double kKeyRepeat = 0.05;

// Steam's identifier of the player (the stub's 0 on this build).
Value SteamUserID(zk::Call& fn) { return services::PlatformStubCall(fn, "steam_get_user_steam_id"); }

// A layout value. The layout manager sets the two of this screen only on a
// desktop build (Steam builds are one); elsewhere they follow its rule for
// the window's shape: narrow (below 1.6 times as wide as high), the page 40
// from the left edge; wide, centred and 100 left of the centre.
Value Layout(zk::Call& fn, const char* name, double narrow, double wide) {
    const Value value = fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(name));
    if (value.Kind() != KIND_UNDEFINED) return value;
    const bool isNarrow = fn.call(fun::window_get_width).Real() < 1.6 * fn.call(fun::window_get_height).Real();
    return isNarrow ? narrow : wide;
}
Value Anchor(zk::Call& fn) {
    return zk::Int64(static_cast<int64_t>(Layout(fn, "SteamLeaderboardStateHAnchor", 0, 1).Real()));
}
Value OffsetX(zk::Call& fn) { return Layout(fn, "SteamLeaderboardStateOffsetX", 40, -100); }

Value InputCall(zk::Call& fn, const zk::VariableName& check, const char* button) {
    return fn.callOn(zk::global[var::inputManager].Get(), check, Value::String(button));
}

}  // namespace

// ---- Rows

// _DrawEntry = function(colour, dx = 0, dy = 0) {
//     var name = string_copy(mUsername, 1, min(string_length(mUsername), 16));
//     if (name != mUsername) name += "..";
//     draw_text_color(x + dx, y + dy, string("{0}.", mRank), colour, colour, colour, colour, 1);
//     draw_text_color(x + 50 + dx, y + dy, string("{0}", name), colour, colour, colour, colour, 1);
//     draw_text_color(x + 165 + dx, y + dy, string("{0}", mScore), colour, colour, colour, colour, 1);
// };
ZK_METHOD(SteamScoreEntry, _DrawEntry) {
    const Value colour = fn.arg(0);
    const Value dx = widgets::ArgOr(fn, 1, 0.0), dy = widgets::ArgOr(fn, 2, 0.0);
    fn.line(2);
    const Value username = fn.self[var::mUsername];
    Value name = fn.call(fun::string_copy, username, 1.0,
                         std::min(fn.call(fun::string_length, username).Real(), kNameLength));
    fn.line(3);
    if (name != username) name = name + ZK_STR("..");
    const Value x = fn.self[var::x], y = fn.self[var::y];
    auto text = [&](const Value& at, const Value& shown) {
        fn.call(fun::draw_text_color, at + dx, y + dy, shown, colour, colour, colour, colour, 1.0);
    };
    fn.line(4);
    text(x, fn.call(fun::string, ZK_STR("{0}."), fn.self[var::mRank].Get()));
    fn.line(5);
    text(x + 50.0, fn.call(fun::string, ZK_STR("{0}"), name));
    fn.line(6);
    text(x + 165.0, fn.call(fun::string, ZK_STR("{0}"), fn.self[var::mScore].Get()));
}

// Draw = function() {
//     draw_set_font(dynamicFont);
//     var colour = mPlayerID == mID ? 0x24CBDD : 0xE3E3E3;
//     draw_set_halign(fa_left); draw_set_valign(fa_top);
//     if (mScore > 0) { _DrawEntry(0x1A1A1A, 1, 1); _DrawEntry(0x1A1A1A, 2, 2); _DrawEntry(colour); }
// };
ZK_METHOD(SteamScoreEntry, Draw) {
    fn.line(2);
    fn.call(fun::draw_set_font, zk::global[var::dynamicFont].Get());
    fn.line(3);
    const double colour = fn.self[var::mPlayerID].Get() == fn.self[var::mID].Get() ? kPlayerColour : kRowColour;
    fn.line(4);
    fn.call(fun::draw_set_halign, 0.0);
    fn.call(fun::draw_set_valign, 0.0);
    fn.line(5);
    if (!(fn.self[var::mScore].Get() > 0.0)) return;
    fn.callOn(fn.self.AsValue(), var::_DrawEntry, kShadowColour, 1.0, 1.0);
    fn.callOn(fn.self.AsValue(), var::_DrawEntry, kShadowColour, 2.0, 2.0);
    fn.callOn(fn.self.AsValue(), var::_DrawEntry, colour);
}

ZK_CONSTRUCTOR(SteamScoreEntry) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::Draw, zkc_Method_SteamScoreEntry_Draw}, {var::_DrawEntry, zkc_Method_SteamScoreEntry__DrawEntry}});
    fn.self[var::mRank] = 1.0;
    fn.self[var::mUsername] = ZK_STR("");
    fn.self[var::mScore] = 0.0;
    fn.self[var::mID] = 0.0;
    fn.self[var::mPlayerID] = 0.0;
}

// ---- The screen

ZK_METHOD(SteamLeaderboardState, OnEnter) {
    fn.line(2);
    const Value service = zk::global[var::leaderboard];
    if (service.Kind() == KIND_UNDEFINED) return;
    fn.line(3);
    const Value id = zk::At(fn.self[var::mLeaderboardIDs].Get(), 0);
    fn.line(4);
    zk::On(service)[var::scoreRequestGlobalID] =
        services::PlatformStubCall(fn, "steam_download_scores_around_user", id, -249.0, 250.0);
    zk::On(service)[var::scoreRequestFriendsID] = services::PlatformStubCall(fn, "steam_download_friends_scores", id);
    fn.line(6);
    const Value pages = fn.self[var::mPages];
    const Value page = fn.callOn(pages, var::AddPage, 160.0, 160.0, Anchor(fn), 0.0, widgets::Array({OffsetX(fn), 70.0}));
    fn.line(8);
    const Value caption = zk::New(fn, zkc_Script_NameDisplay_code);
    zk::On(caption)[var::hAnchor] = zk::Int64(1);
    zk::On(caption)[var::vAnchor] = zk::Int64(1);
    zk::On(caption)[var::offset][1] = -100.0;
    zk::On(caption)[var::mText] = ZK_STR("CLASSIC MODE: GLOBAL");
    zk::On(caption)[var::mAmplitude][1] = 1.0;
    zk::On(caption)[var::mScale] = 0.5;
    fn.callOn(page, var::AddElement, caption);
    fn.line(16);
    const Value rows = fn.self[var::mEntries];
    for (int32_t i = 0; i < kRows; ++i) {
        const Value row = zk::New(fn, zkc_Script_SteamScoreEntry_code);
        zk::On(row)[var::mPlayerID] = fn.self[var::mPlayerID].Get();
        zk::On(row)[var::hAnchor] = zk::Int64(0);
        zk::On(row)[var::vAnchor] = zk::Int64(0);
        zk::On(row)[var::offset] = widgets::Array({0.0, kRowHeight * i});
        fn.callOn(page, var::AddElement, row);
        fn.call(fun::array_push, rows, row);
    }
    fn.line(25);
    fn.callOn(pages, var::Update);
}

ZK_METHOD(SteamLeaderboardState, OnUpdate) {
    const Value dt = fn.arg(0);
    fn.line(2);
    fn.self[var::_elapsed] = std::min(1.0, (fn.self[var::_elapsed].Get() + dt * 10.0).Real());
    fn.line(3);
    fn.self[var::mBackgroundElapsed] += dt * 15.0;
    fn.line(4);
    if (InputCall(fn, var::CheckButtonPressed, "quit"))
        Post(fn, GameEvent::GAME_CENTER_VIEW_CLOSED);
    fn.line(5);
    const Value title = fn.self[var::mTitle];
    fn.callOn(title, var::Update);
    fn.callOn(title, var::PostUpdate);
    // One page: left and right only give the paged screens' signal.
    fn.line(7);
    if (InputCall(fn, var::CheckButtonPressed, "left"))
        Post(fn, GameEvent::PAGE_TURNED);
    else if (InputCall(fn, var::CheckButtonPressed, "right"))
        Post(fn, GameEvent::PAGE_TURNED);
    fn.line(9);
    const Value dir = InputCall(fn, var::CheckButton, "down") - InputCall(fn, var::CheckButton, "up");
    fn.line(10);
    if (dir != 0.0) {
        if (fn.self[var::mKeyPressElapsed].Get() <= 0.0) {
            const Value props = fn.self[var::mTableProperties];
            zk::On(props)[var::offset] += dir;
            fn.callOn(fn.self.AsValue(), var::PopulateTable, props);
            fn.self[var::mKeyPressElapsed] += kKeyRepeat;
        } else {
            fn.self[var::mKeyPressElapsed] -= zk::global[var::dt].Get();
        }
    }
    fn.line(18);
    fn.callOn(fn.self[var::mPages].Get(), var::Update);
    screens::UpdateTitleMusic(fn);
}

ZK_METHOD(SteamLeaderboardState, OnExit) {
    fn.self[var::mTitle] = Value::Undefined();
    fn.callOn(fn.self[var::mPages].Get(), var::Cleanup);
    fn.self[var::mPages] = Value::Undefined();
    fn.self[var::mMenuKing] = Value::Undefined();
}

ZK_METHOD(SteamLeaderboardState, Nothing) {}

// Quit (72) leaves this screen and the waiting screen beneath it; downloaded
// entries (64) fill the table.
ZK_METHOD(SteamLeaderboardState, OnEvent) {
    const Value message = fn.arg(0);
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    fn.callOn(fn.self[var::mMenuKing].Get(), var::OnEvent, message);
    fn.line(5);
    const Value evt = zk::On(message)[var::evt];
    if (evt == zk::Event(GameEvent::GAME_CENTER_VIEW_CLOSED)) {
        const Value manager = zk::global[var::gameStateManager];
        fn.callOn(manager, var::PopState);
        fn.callOn(manager, var::PopState);
    }
    fn.line(9);
    if (evt == zk::Event(GameEvent::LEADERBOARD_DOWNLOADED))
        fn.callOn(fn.self.AsValue(), var::PopulateTable, fn.self[var::mTableProperties].Get());
}

// The window of ten rows: centred on the player's entry (the first when it
// is not there), moved by the scroll offset, and kept inside the list; the
// offset gives back what the window could not move, so the other way moves
// it at once.
ZK_METHOD(SteamLeaderboardState, PopulateTable) {
    const Value props = fn.arg(0);
    fn.line(2);
    // Without a service there is nothing to fill.
    const Value service = zk::global[var::leaderboard];
    const Value list = service.Kind() == KIND_UNDEFINED    ? zk::NewArray()
                       : zk::On(props)[var::friend_].Get() ? zk::On(service)[var::mScoreFriendsEntries].Get()
                                                           : zk::On(service)[var::mScoreGlobalEntries].Get();
    fn.line(3);
    const Value entries = fn.self[var::mEntries];
    const double rows = fn.call(fun::array_length, entries).Real();
    const double n = fn.call(fun::array_length, list).Real();
    const double count = std::min(rows, n);
    // array_find_index(list, function(e) { return e.userID == steam_get_user_steam_id(); })
    fn.line(6);
    double own = -1;
    for (int32_t i = 0; i < n && own < 0; ++i)
        if (zk::On(zk::At(list, i))[var::userID].Get() == SteamUserID(fn)) own = i;
    if (own < 0) own = 0;
    fn.line(8);
    double start = std::max(0.0, own - fn.call(fun::floor, count / 2).Real()) + zk::On(props)[var::offset].Get().Real();
    fn.line(9);
    const double last = std::max(0.0, n - rows);
    if (start < 0) {
        zk::On(props)[var::offset] -= start;
        start = 0;
    } else if (start > last) {
        zk::On(props)[var::offset] -= start - last;
        start = last;
    }
    fn.line(16);
    for (int32_t v = 0; v < count; ++v) {
        const Value e = zk::At(list, static_cast<int32_t>(start) + v);
        const Value row = zk::At(entries, v);
        zk::On(row)[var::mRank] = zk::On(e)[var::rank].Get();
        zk::On(row)[var::mUsername] = zk::On(e)[var::name].Get();
        zk::On(row)[var::mScore] = zk::On(e)[var::score].Get();
        zk::On(row)[var::mID] = zk::On(e)[var::userID].Get();
    }
}

ZK_METHOD(SteamLeaderboardState, OnDraw) {
    fn.line(2);
    const double drift = fn.self[var::mBackgroundElapsed].Get().Real();
    fn.call(fun::draw_sprite_tiled_ext, spr::s_LeaderboardBackdrop, 0.0, fn.call(fun::sin, drift / 20) * 10.0, -drift,
            1.0, 1.0, c_white, fn.self[var::_elapsed].Get());
    fn.line(3);
    fn.callOn(fn.self[var::mMenuKing].Get(), var::Draw);
    fn.callOn(fn.self[var::mTitle].Get(), var::Draw);
    // No page without a service: background, title and mascot only.
    const Value pages = fn.self[var::mPages];
    if (fn.callOn(pages, var::GetPageCount) > 0.0) fn.callOn(pages, var::Draw);
}

ZK_METHOD(SteamLeaderboardState, OnResize) {
    const Value anchor = Anchor(fn), offsetX = OffsetX(fn);
    const Value list = zk::On(fn.self[var::mPages].Get())[var::mPages];
    const Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0; i < n; ++i) {
        const Value page = fn.call(fun::ds_list_find_value, list, i);
        zk::On(page)[var::hAnchor] = anchor;
        zk::On(page)[var::offset][0] = offsetX;
    }
}

// The mascot right of the centre: mMenuKing.UpdateX = method(mMenuKing, function() { x = get_screen_center_x() + 160; });
ZK_METHOD(SteamLeaderboardState, MascotX) { fn.self[var::x] = fn.call(zkc_Script_get_screen_center_x) + 160.0; }

// SteamLeaderboardState(leaderboardIDs = [])
ZK_CONSTRUCTOR(SteamLeaderboardState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SteamLeaderboardState_OnEnter},
                                               {var::OnUpdate, zkc_Method_SteamLeaderboardState_OnUpdate},
                                               {var::OnExit, zkc_Method_SteamLeaderboardState_OnExit},
                                               {var::OnPause, zkc_Method_SteamLeaderboardState_Nothing},
                                               {var::OnResume, zkc_Method_SteamLeaderboardState_Nothing},
                                               {var::OnEvent, zkc_Method_SteamLeaderboardState_OnEvent},
                                               {var::PopulateTable, zkc_Method_SteamLeaderboardState_PopulateTable},
                                               {var::OnDraw, zkc_Method_SteamLeaderboardState_OnDraw},
                                               {var::OnResize, zkc_Method_SteamLeaderboardState_OnResize}});
    fn.line(2);
    const Value ids = fn.arg(0).Kind() == KIND_UNDEFINED ? zk::NewArray() : fn.arg(0);
    fn.self[var::_elapsed] = 0.0;
    fn.self[var::mLeaderboardIDs] = ids;
    fn.self[var::mPlayerID] = SteamUserID(fn);
    fn.self[var::mTableProperties] = zk::Struct{{var::offset, 0.0}, {var::friend_, Value::Bool(false)}};
    fn.self[var::mKeyPressElapsed] = 0.0;
    fn.self[var::mBackgroundElapsed] = 0.0;
    fn.line(9);
    const Value title = zk::New(fn, zkc_Script_TitleDisplay_code);
    zk::On(title)[var::hAnchor] = zk::Int64(1);
    zk::On(title)[var::vAnchor] = zk::Int64(0);
    zk::On(title)[var::mHAlign] = 1.0;
    zk::On(title)[var::offset] = widgets::Array({0.0, 10.0});
    zk::On(title)[var::mText] = fn.call(zkc_Script_get_text, ZK_STR("leaderboard"));
    fn.callOn(title, var::Update);
    fn.self[var::mTitle] = title;
    fn.line(17);
    const Value pages = zk::New(fn, zkc_Script_UIPageTurner_code);
    zk::On(pages)[var::OnPageTurn] = fn.method(zkc_Method_SteamLeaderboardState_Nothing);
    zk::On(pages)[var::OnPageUpdate] = fn.method(zkc_Method_SteamLeaderboardState_Nothing);
    fn.self[var::mPages] = pages;
    fn.self[var::mEntries] = zk::NewArray();
    fn.line(22);
    const Value mascot = zk::New(fn, zkc_Script_MenuVaraduv_code, spr::s_MascotKing);
    zk::On(mascot)[var::mScale] = 0.75;
    zk::On(mascot)[var::UpdateX] =
        fn.call(fun::method, mascot, zk::FunctionRef(zkc_Method_SteamLeaderboardState_MascotX_code));
    fn.self[var::mMenuKing] = mascot;
}
