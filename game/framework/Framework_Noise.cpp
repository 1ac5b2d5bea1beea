// Simplex noise: `SimplexNoise2D`, the published two-dimensional simplex
// noise with the improved-noise permutation, read from the one generator
// `simplex` (the struct type `Simplex`, tables built once at start).
#include "framework/Framework.h"

ZK_VARIABLE(simplex)
ZK_VARIABLE(grad3)
ZK_VARIABLE(p)
ZK_VARIABLE(perm)
ZK_VARIABLE(dot)
ZK_VARIABLE(Simplex)
ZK_VARIABLE(SimplexNoise2D)
ZK_FUNCTION(array_create)
ZK_FUNCTION(floor)
ZK_FUNCTION(sqrt)
ZK_FUNCTION(int64)

namespace {
constexpr double kGrad3[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                  {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
constexpr double kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
}  // namespace

// dot = function(g, x, y) { return g[0] * x + g[1] * y; };
ZK_METHOD(Simplex, dot) {
    fn.line(1);
    fn.ret(zk::At(fn.arg(0), 0) * fn.arg(1) + zk::At(fn.arg(0), 1) * fn.arg(2));
}

// function Simplex() constructor {
//     grad3 = [[1, 1, 0], ... [0, -1, -1]];
//     p = [151, 160, 137, ... 156, 180];
//     perm = array_create(512);
//     for (var i = 0; i < 512; i++) perm[i] = p[i & 255];
//     dot = function(g, x, y) { ... };
// }
ZK_CONSTRUCTOR(Simplex) {
    fn.constructor();
    fn.line(2);
    zk::Value grad = zk::NewArray();
    for (int32_t i = 0; i < 12; ++i) {
        zk::Value g = zk::NewArray();
        for (int32_t k = 0; k < 3; ++k) zk::Store(g, k, kGrad3[i][k]);
        zk::Store(grad, i, g);
    }
    fn.self[var::grad3] = grad;
    fn.line(3);
    zk::Value p = zk::NewArray();
    for (int32_t i = 0; i < 256; ++i) zk::Store(p, i, kPermutation[i]);
    fn.self[var::p] = p;
    fn.line(4);
    zk::Value perm = fn.call(fun::array_create, 512.0);
    fn.line(5);
    for (int32_t i = 0; i < 512; ++i) zk::Store(perm, i, zk::At(p, i & 255));
    fn.self[var::perm] = perm;
    fn.line(6);
    fn.self[var::dot] = fn.method(zkc_Method_Simplex_dot);
}

// function SimplexNoise2D(xin, yin) { ... } (the steps are numbered below)
ZK_SCRIPT(SimplexNoise2D) {
    zk::Value gen = zk::global[var::simplex];
    zk::Value perm = zk::On(gen)[var::perm];
    zk::Value grad3 = zk::On(gen)[var::grad3];
    const zk::Value &xin = fn.arg(0), &yin = fn.arg(1);
    // 1. Skew the input space to find the simplex cell.
    fn.line(1);
    zk::Value F2 = 0.5 * (fn.call(fun::sqrt, 3.0) - 1);
    zk::Value s = (xin + yin) * F2;
    zk::Value i = fn.call(fun::floor, xin + s), j = fn.call(fun::floor, yin + s);
    // 2. Unskew: the distances from the cell's origin.
    fn.line(2);
    zk::Value G2 = (3 - fn.call(fun::sqrt, 3.0)) / 6.0;
    zk::Value t = (i + j) * G2;
    zk::Value x0 = xin - (i - t), y0 = yin - (j - t);
    // 3. The triangle the point lies in.
    fn.line(3);
    double i1, j1;
    if (x0 > y0) i1 = 1, j1 = 0;
    else i1 = 0, j1 = 1;
    // 4. The other two corners' offsets.
    fn.line(4);
    zk::Value x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
    zk::Value x2 = x0 - 1 + 2 * G2, y2 = y0 - 1 + 2 * G2;
    // 5. The cell's hash indexes (two's complement: cell -1 gives 255).
    fn.line(5);
    const int64_t ii = fn.call(fun::int64, i).Int() & 255;  // within 32 bits for every finite cell the game samples
    const int64_t jj = fn.call(fun::int64, j).Int() & 255;
    auto P = [&](double k) { return zk::At(perm, static_cast<int32_t>(k)).Real(); };
    // 6. The corners' gradient indexes.
    fn.line(6);
    const double gi0 = std::fmod(P(ii + P(jj)), 12.0);
    const double gi1 = std::fmod(P(ii + i1 + P(jj + j1)), 12.0);
    const double gi2 = std::fmod(P(ii + 1 + P(jj + 1)), 12.0);
    // 7. Each corner's contribution.
    fn.line(7);
    auto corner = [&](const zk::Value& x, const zk::Value& y, double gi) -> zk::Value {
        zk::Value tk = 0.5 - x * x - y * y;
        if (tk < 0) return zk::Value(0.0);
        tk = tk * tk;
        zk::Value g = zk::At(grad3, static_cast<int32_t>(gi));
        return tk * tk * fn.callOn(gen, var::dot, g, x, y);
    };
    zk::Value n0 = corner(x0, y0, gi0), n1 = corner(x1, y1, gi1), n2 = corner(x2, y2, gi2);
    // 8. Scaled to [-1, 1].
    fn.line(8);
    fn.ret(70 * (n0 + n1 + n2));
}

// Simplex = (the constructor); simplex = new Simplex(); SimplexNoise2D = (the function);
ZK_GLOBAL_SCRIPT(SimplexNoise) {
    fn.line(1);
    zk::global[var::Simplex] = zk::MakeMethod(zkc_Script_Simplex);
    fn.line(2);
    zk::global[var::simplex] = zk::New(fn, zkc_Script_Simplex_code);
    fn.line(3);
    zk::global[var::SimplexNoise2D] = zk::MakeMethod(zkc_Script_SimplexNoise2D);
}
