// The confetti of a new high score on the game-over screen,
// `GameOverConfettiRenderer`: eight waves, one every 0.4 s, of pieces that
// start just above the room, fall, spin and flutter by flipping their width.
// The pieces are parallel arrays sized once by `Init`; none is ever removed.
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mPosX)
ZK_VARIABLE(mPosY)
ZK_VARIABLE(mVelY)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mRotationSpeed)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mSpawnElapsed)
ZK_VARIABLE(mSpawnCount)
ZK_VARIABLE(mCountPerSpawn)
ZK_VARIABLE(mSpawnIndex)
ZK_VARIABLE(Init)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_FUNCTION(ceil)
ZK_FUNCTION(array_create)
ZK_FUNCTION(array_length)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(random_range)
ZK_FUNCTION(choose)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_sprite_ext)

ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);

namespace {
// Seconds between waves; room units of visible width per piece of a wave.
constexpr double kWaveTime = 0.4, kWidthPerPiece = 30;
// The flutter: radians a second, the phase step from piece to piece, the
// widest width scale; the pieces' height scale.
constexpr double kFlutter = 10, kPhaseStep = 0.2, kWidthScale = 1.5, kHeightScale = 3;
// The pieces' colours (0xBBGGRR).
constexpr double kBlue = 0x307FD1, kYellow = 0x59EEF7, kGreen = 0x36CD59, kMint = 0xDCF083, kLilac = 0xECA175;
}  // namespace

// Init = function() {
//     var w = get_screen_right() - get_screen_left();
//     mCountPerSpawn = ceil(w / 30);
//     var n = mCountPerSpawn * mSpawnCount;
//     mPosX = array_create(n, 0); ... mColor = array_create(n, 0);
//     mSpawnIndex = 0;
// };
ZK_METHOD(GameOverConfettiRenderer, Init) {
    fn.line(2);
    const zk::Value w = fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left);
    fn.line(3);
    fn.self[var::mCountPerSpawn] = fn.call(fun::ceil, w / kWidthPerPiece);
    fn.line(4);
    const zk::Value n = fn.self[var::mCountPerSpawn].Get() * fn.self[var::mSpawnCount].Get();
    fn.line(5);
    fn.self[var::mPosX] = fn.call(fun::array_create, n, 0.0);
    fn.self[var::mPosY] = fn.call(fun::array_create, n, 0.0);
    fn.self[var::mVelY] = fn.call(fun::array_create, n, 0.0);
    fn.self[var::mAngle] = fn.call(fun::array_create, n, 0.0);
    fn.self[var::mRotationSpeed] = fn.call(fun::array_create, n, 0.0);
    fn.self[var::mColor] = fn.call(fun::array_create, n, 0.0);
    fn.line(6);
    fn.self[var::mSpawnIndex] = 0.0;
}
// Update = function() {
//     mElapsed += dt2; mSpawnElapsed += dt2;
//     if (mSpawnElapsed >= 0.4 && mSpawnIndex < array_length(mPosX)) {
//         mSpawnElapsed -= 0.4;
//         repeat (mCountPerSpawn) {
//             var i = mSpawnIndex;
//             mPosX[i] = irandom_range(get_screen_left(), get_screen_right()); mPosY[i] = irandom_range(-60, -20);
//             mVelY[i] = random_range(70, 90); mAngle[i] = random_range(0, 360);
//             mRotationSpeed[i] = random_range(-360, 360); mColor[i] = choose(...five colours...);
//             mSpawnIndex += 1;
//         }
//     }
//     for (var i = 0; i < mSpawnIndex; i++) { mPosY[i] += dt * mVelY[i]; mAngle[i] += dt * mRotationSpeed[i]; }
// };
ZK_METHOD(GameOverConfettiRenderer, Update) {
    const zk::Value dt = zk::global[var::dt], dt2 = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt2;
    fn.self[var::mSpawnElapsed] += dt2;
    fn.line(3);
    if (fn.self[var::mSpawnElapsed].Get() >= kWaveTime &&
        fn.self[var::mSpawnIndex].Get() < fn.call(fun::array_length, fn.self[var::mPosX].Get())) {
        fn.line(4);
        fn.self[var::mSpawnElapsed] -= kWaveTime;
        const int32_t count = fn.self[var::mCountPerSpawn].Get().Int();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t i = fn.self[var::mSpawnIndex].Get().Int();
            fn.line(7);
            fn.self[var::mPosX][i] = fn.call(fun::irandom_range, fn.call(zkc_Script_get_screen_left),
                                             fn.call(zkc_Script_get_screen_right));
            fn.self[var::mPosY][i] = fn.call(fun::irandom_range, -60.0, -20.0);
            fn.line(8);
            fn.self[var::mVelY][i] = fn.call(fun::random_range, 70.0, 90.0);
            fn.self[var::mAngle][i] = fn.call(fun::random_range, 0.0, 360.0);
            fn.line(9);
            fn.self[var::mRotationSpeed][i] = fn.call(fun::random_range, -360.0, 360.0);
            fn.self[var::mColor][i] = fn.call(fun::choose, kBlue, kYellow, kGreen, kMint, kLilac);
            fn.line(10);
            fn.self[var::mSpawnIndex] += 1.0;
        }
    }
    fn.line(14);
    const int32_t spawned = fn.self[var::mSpawnIndex].Get().Int();
    for (int32_t i = 0; i < spawned; ++i) {
        fn.self[var::mPosY][i] = fn.self[var::mPosY][i].Get() + dt * fn.self[var::mVelY][i].Get();
        fn.self[var::mAngle][i] = fn.self[var::mAngle][i].Get() + dt * fn.self[var::mRotationSpeed][i].Get();
    }
}
// Draw = function() {
//     for (var i = 0; i < mSpawnIndex; i++) {
//         var sign = i % 2 == 0 ? 1 : -1;
//         var xs = sin(mElapsed * 10 + i * 0.2) * sign * 1.5;
//         draw_sprite_ext(s_Confetti, 0, mPosX[i], mPosY[i], xs, 3, mAngle[i], mColor[i], 1);
//     }
// };
ZK_METHOD(GameOverConfettiRenderer, Draw) {
    const int32_t spawned = fn.self[var::mSpawnIndex].Get().Int();
    const zk::Value elapsed = fn.self[var::mElapsed];
    for (int32_t i = 0; i < spawned; ++i) {
        fn.line(3);
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        fn.line(4);
        const zk::Value xs = fn.call(fun::sin, elapsed * kFlutter + i * kPhaseStep) * sign * kWidthScale;
        fn.line(5);
        fn.call(fun::draw_sprite_ext, spr::s_Confetti.AsValue(), 0.0, fn.self[var::mPosX][i].Get(),
                fn.self[var::mPosY][i].Get(), xs, kHeightScale, fn.self[var::mAngle][i].Get(),
                fn.self[var::mColor][i].Get(), 1.0);
    }
}
// function GameOverConfettiRenderer() constructor {
//     mPosX = undefined; ... mColor = undefined;
//     mElapsed = 0; mSpawnElapsed = 0; mSpawnCount = 8; mCountPerSpawn = 0; mSpawnIndex = 0;
// }
ZK_CONSTRUCTOR(GameOverConfettiRenderer) {
    fn.constructor({{var::Init, zkc_Method_GameOverConfettiRenderer_Init},
                    {var::Update, zkc_Method_GameOverConfettiRenderer_Update},
                    {var::Draw, zkc_Method_GameOverConfettiRenderer_Draw}});
    fn.line(2);
    for (const zk::VariableName* name : {&var::mPosX, &var::mPosY, &var::mVelY, &var::mAngle, &var::mRotationSpeed,
                                         &var::mColor})
        fn.self[*name] = zk::Value::Undefined();
    fn.line(3);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mSpawnElapsed] = 0.0;
    fn.self[var::mSpawnCount] = 8.0;
    fn.self[var::mCountPerSpawn] = 0.0;
    fn.self[var::mSpawnIndex] = 0.0;
}
