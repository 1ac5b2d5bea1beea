// The cloud band along the top of the background: `CloudRenderer` keeps a
// ring of 500 `CloudParticle` puffs that drip out of a solid row of circles,
// sink, shrink and bob down on the beat; it draws them in one colour into a
// small surface in world units and stretches that over the screen at three
// times its size, which gives the clouds the game's coarse pixels.
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(life)
ZK_VARIABLE(radius)
ZK_VARIABLE(shrinkSpeed)
ZK_VARIABLE(moveSpeed)
ZK_VARIABLE(_randWeight)
ZK_VARIABLE(SIZE)
ZK_VARIABLE(MIN_LIFE)
ZK_VARIABLE(MAX_LIFE)
ZK_VARIABLE(MIN_RADIUS)
ZK_VARIABLE(MAX_RADIUS)
ZK_VARIABLE(MIN_X)
ZK_VARIABLE(MAX_X)
ZK_VARIABLE(MIN_SPEED)
ZK_VARIABLE(MAX_SPEED)
ZK_VARIABLE(index)
ZK_VARIABLE(elapsed)
ZK_VARIABLE(interval)
ZK_VARIABLE(surface)
ZK_VARIABLE(additionalOffset)
ZK_VARIABLE(particleArray)
ZK_VARIABLE(Emit)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(random_range)
ZK_FUNCTION(array_create)
ZK_FUNCTION(max)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_circle_colour)
ZK_FUNCTION(draw_surface_ext)

namespace {
// The surface's height in world units; the base row's circles; the bounce's
// decay per second; the drawing scale when none is given; puffs per emission.
constexpr double kSurfaceHeight = 80, kBaseRadius = 10, kBounceDecay = 10, kDefaultScale = 3;
constexpr int32_t kPuffsPerEmission = 2;

zk::Value MakeSurface(zk::Call& fn) {
    return fn.call(fun::surface_create, fn.self[var::MAX_X].Get() - fn.self[var::MIN_X].Get(), kSurfaceHeight);
}
}  // namespace

// function CloudParticle() constructor {
//     x = 0; y = 0; life = 0; radius = 0; shrinkSpeed = 1; moveSpeed = 10; _randWeight = random_range(0.25, 1);
// }
ZK_CONSTRUCTOR(CloudParticle) {
    fn.constructor({});
    fn.line(2);
    fn.self[var::x] = 0.0;
    fn.self[var::y] = 0.0;
    fn.self[var::life] = 0.0;
    fn.self[var::radius] = 0.0;
    fn.self[var::shrinkSpeed] = 1.0;
    fn.self[var::moveSpeed] = 10.0;
    fn.self[var::_randWeight] = fn.call(fun::random_range, 0.25, 1.0);
}

// Emit = function(px, py) {
//     var p = particleArray[index];
//     p.x = px; p.y = py; p.life = random_range(MIN_LIFE, MAX_LIFE); p.radius = random_range(MIN_RADIUS, MAX_RADIUS);
//     p.shrinkSpeed = p.radius / p.life; p.moveSpeed = random_range(MIN_SPEED, MAX_SPEED);
//     index = (index + 1) % SIZE;
// };
ZK_METHOD(CloudRenderer, Emit) {
    fn.line(2);
    const zk::Value p = fn.self[var::particleArray][fn.self[var::index].Get().Int()];
    fn.line(3);
    zk::On(p)[var::x] = fn.arg(0);
    zk::On(p)[var::y] = fn.arg(1);
    const zk::Value life = fn.call(fun::random_range, fn.self[var::MIN_LIFE].Get(), fn.self[var::MAX_LIFE].Get());
    const zk::Value radius = fn.call(fun::random_range, fn.self[var::MIN_RADIUS].Get(), fn.self[var::MAX_RADIUS].Get());
    zk::On(p)[var::life] = life;
    zk::On(p)[var::radius] = radius;
    fn.line(4);
    zk::On(p)[var::shrinkSpeed] = radius / life;
    zk::On(p)[var::moveSpeed] = fn.call(fun::random_range, fn.self[var::MIN_SPEED].Get(), fn.self[var::MAX_SPEED].Get());
    fn.line(5);
    fn.self[var::index] = static_cast<double>((fn.self[var::index].Get().Int() + 1) % fn.self[var::SIZE].Get().Int());
}
// Update = function() {
//     additionalOffset -= additionalOffset * dt2 * 10;
//     elapsed += dt;
//     if (elapsed >= interval) {
//         elapsed -= interval; interval = random_range(0.025, 0.05);
//         repeat (2) Emit(random_range(MIN_X, MAX_X), 0);
//     }
//     for (var i = 0; i < SIZE; i++) {
//         var p = particleArray[i];
//         p.radius = max(0, p.radius - p.shrinkSpeed * dt); p.life = max(0, p.life - dt); p.y += p.moveSpeed * dt;
//     }
// };
ZK_METHOD(CloudRenderer, Update) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(2);
    fn.self[var::additionalOffset] -= fn.self[var::additionalOffset].Get() * zk::global[var::dt2].Get() * kBounceDecay;
    fn.line(3);
    fn.self[var::elapsed] += dt;
    fn.line(4);
    if (fn.self[var::elapsed].Get() >= fn.self[var::interval].Get()) {
        fn.line(5);
        fn.self[var::elapsed] -= fn.self[var::interval].Get();
        fn.self[var::interval] = fn.call(fun::random_range, 0.025, 0.05);
        fn.line(6);
        for (int32_t k = 0; k < kPuffsPerEmission; ++k) {
            fn.callOn(fn.self.AsValue(), var::Emit,
                      fn.call(fun::random_range, fn.self[var::MIN_X].Get(), fn.self[var::MAX_X].Get()), 0.0);
        }
    }
    fn.line(8);
    const zk::Value puffs = fn.self[var::particleArray];
    const int32_t n = fn.self[var::SIZE].Get().Int();
    for (int32_t i = 0; i < n; ++i) {
        const zk::Value p = zk::At(puffs, i);
        fn.line(10);
        zk::On(p)[var::radius] = fn.call(fun::max, 0.0, zk::On(p)[var::radius].Get() - zk::On(p)[var::shrinkSpeed].Get() * dt);
        zk::On(p)[var::life] = fn.call(fun::max, 0.0, zk::On(p)[var::life].Get() - dt);
        zk::On(p)[var::y] = zk::On(p)[var::y].Get() + zk::On(p)[var::moveSpeed].Get() * dt;
    }
}
// Draw = function(colour, scale = 3) {
//     if (!surface_exists(surface)) surface = surface_create(MAX_X - MIN_X, 80);
//     surface_set_target(surface); draw_clear_alpha(c_black, 0);
//     for (var i = 0; i < MAX_X / 10 + 1; i++) draw_circle_colour(10 * i, 0, 10, colour, colour, false);
//     for (var i = 0; i < SIZE; i++) {
//         var p = particleArray[i];
//         if (p.life > 0) draw_circle_colour(p.x, p.y + additionalOffset * p._randWeight, p.radius, colour, colour, false);
//     }
//     surface_reset_target();
//     draw_surface_ext(surface, 0, 0, scale, scale, 0, c_white, 1);
// };
ZK_METHOD(CloudRenderer, Draw) {
    const zk::Value& colour = fn.arg(0);
    const zk::Value scale = fn.call(fun::is_undefined, fn.arg(1)) ? zk::Value(kDefaultScale) : fn.arg(1);
    const zk::Value off = zk::Value::Bool(false);
    fn.line(2);
    if (!fn.call(fun::surface_exists, fn.self[var::surface].Get())) fn.self[var::surface] = MakeSurface(fn);
    fn.line(3);
    fn.call(fun::surface_set_target, fn.self[var::surface].Get());
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.line(4);
    for (zk::Value i = 0; i < fn.self[var::MAX_X].Get() / kBaseRadius + 1.0; ++i)
        fn.call(fun::draw_circle_colour, i * kBaseRadius, 0.0, kBaseRadius, colour, colour, off);
    fn.line(5);
    const zk::Value puffs = fn.self[var::particleArray];
    const zk::Value bounce = fn.self[var::additionalOffset];
    const int32_t n = fn.self[var::SIZE].Get().Int();
    for (int32_t i = 0; i < n; ++i) {
        const zk::Value p = zk::At(puffs, i);
        fn.line(7);
        if (!(zk::On(p)[var::life].Get() > 0.0)) continue;
        fn.call(fun::draw_circle_colour, zk::On(p)[var::x].Get(),
                zk::On(p)[var::y].Get() + bounce * zk::On(p)[var::_randWeight].Get(), zk::On(p)[var::radius].Get(),
                colour, colour, off);
    }
    fn.line(9);
    fn.call(fun::surface_reset_target);
    fn.line(10);
    fn.call(fun::draw_surface_ext, fn.self[var::surface].Get(), 0.0, 0.0, scale, scale, 0.0, c_white, 1.0);
}
// Cleanup = function() {
//     for (var i = 0; i < SIZE; i++) particleArray[i] = undefined;
//     if (surface_exists(surface)) surface_free(surface);
// };
ZK_METHOD(CloudRenderer, Cleanup) {
    fn.line(2);
    const int32_t n = fn.self[var::SIZE].Get().Int();
    for (int32_t i = 0; i < n; ++i) fn.self[var::particleArray][i] = zk::Value::Undefined();
    fn.line(3);
    if (fn.call(fun::surface_exists, fn.self[var::surface].Get())) fn.call(fun::surface_free, fn.self[var::surface].Get());
}
// function CloudRenderer() constructor {
//     SIZE = 500; MIN_LIFE = 1; MAX_LIFE = 2; MIN_RADIUS = 10; MAX_RADIUS = 16; MIN_X = 0; MAX_X = 140;
//     MIN_SPEED = 16; MAX_SPEED = 24; index = 0; elapsed = 0; interval = 0.05;
//     surface = surface_create(MAX_X - MIN_X, 80); additionalOffset = 0;
//     particleArray = array_create(SIZE); for (var i = 0; i < SIZE; i++) particleArray[i] = new CloudParticle();
// }
ZK_CONSTRUCTOR(CloudRenderer) {
    fn.constructor({{var::Emit, zkc_Method_CloudRenderer_Emit},
                    {var::Update, zkc_Method_CloudRenderer_Update},
                    {var::Draw, zkc_Method_CloudRenderer_Draw},
                    {var::Cleanup, zkc_Method_CloudRenderer_Cleanup}});
    fn.line(2);
    fn.self[var::SIZE] = 500.0;
    fn.self[var::MIN_LIFE] = 1.0;
    fn.self[var::MAX_LIFE] = 2.0;
    fn.self[var::MIN_RADIUS] = 10.0;
    fn.self[var::MAX_RADIUS] = 16.0;
    fn.self[var::MIN_X] = 0.0;
    fn.self[var::MAX_X] = 140.0;
    fn.line(3);
    fn.self[var::MIN_SPEED] = 16.0;
    fn.self[var::MAX_SPEED] = 24.0;
    fn.self[var::index] = 0.0;
    fn.self[var::elapsed] = 0.0;
    fn.self[var::interval] = 0.05;
    fn.line(4);
    fn.self[var::surface] = MakeSurface(fn);
    fn.self[var::additionalOffset] = 0.0;
    fn.line(5);
    const int32_t n = fn.self[var::SIZE].Get().Int();
    fn.self[var::particleArray] = fn.call(fun::array_create, static_cast<double>(n));
    for (int32_t i = 0; i < n; ++i) fn.self[var::particleArray][i] = zk::New(fn, zkc_Script_CloudParticle_code);
}
