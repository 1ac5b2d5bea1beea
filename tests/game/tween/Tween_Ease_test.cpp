// The easing unit in the running game: the 31 easing functions against
// closed forms (bit for bit where the form follows the same order of
// operations, within 1e-12 of the textbook form), their edge cases, the
// sampled channels against the functions, and the ease-name table with
// `Ease`, `EaseToCurve` and `EaseToString`.
#include "game/support/GameHarness.h"
#include "Instance/Instance_Lookup.h"
#include "support/BuiltinCall.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

using Form = std::function<double(double t, double b, double c, double d)>;

// The script language's comparisons: equal within 0.00001, less only by more.
constexpr double kEps = 0.00001;
// The tolerance sits on the lower side of the boundary: Lt(0.999995, 1) is false, so a time a hair
// short of a branch point already takes the branch after it. Plain < would pick the other branch
// there.
bool Lt(double x, double y) { return x - y < -kEps; }
bool Eq(double x, double y) { return std::fabs(x - y) <= kEps; }

constexpr double kHalfPi = 1.5707963267948966, kPi = 3.141592653589793, kTwoPi = 6.283185307179586;

// Four parabolas, chosen by the fraction T of the duration; from the second on, U is the distance
// from the middle of that bounce. At T = 0.5, U is about -0.04545 and 7.5625 × U × U is 0.015625,
// so the value is b + 0.765625 × c. Keep the order of the factors: the result is compared bit for
// bit.
double OutBounce(double t, double b, double c, double d) {
    const double T = t / d;
    if (Lt(T, 0.36363636363636365)) return c * 7.5625 * T * T + b;
    if (Lt(T, 0.7272727272727273)) {
        const double U = T - 0.5454545454545454;
        return c * (7.5625 * U * U + 0.75) + b;
    }
    if (Lt(T, 0.9090909090909091)) {
        const double U = T - 0.8181818181818182;
        return c * (7.5625 * U * U + 0.9375) + b;
    }
    const double U = T - 0.9545454545454546;
    return c * (7.5625 * U * U + 0.984375) + b;
}
// The Out bounce run backwards and taken from the full change. It is asked for with a start of 0
// so that b is added only once, at the end.
double InBounce(double t, double b, double c, double d) { return c - OutBounce(d - t, 0, c, d) + b; }

// The Elastic steps with form 0 In, 1 Out, 2 InOut.
double Elastic(int form, double t, double b, double c, double d) {
    // The period of the wave as a part of the duration, longer for InOut. The literal is a
    // different double from 0.45, and rounding it could break the exact comparison.
    const double p = d * (form == 2 ? 0.44999999999999996 : 0.3);
    double a = c;
    // Tested before the division, so time 0 gives the start even when the duration is 0. A change
    // within the tolerance also gives the start, at any time: a change of 0.000005 from 3 stays
    // exactly 3.
    if (Eq(t, 0) || Eq(a, 0)) return b;
    const double T = form == 2 ? t / (d * 0.5) : t / d;
    // InOut divides by half the duration, so its T runs from 0 to 2 and the end is at 2, not 1.
    if (Eq(T, form == 2 ? 2 : 1)) return b + c;
    double q;
    // Since a starts as c, this is true just for a negative change: -3 is less than 3. A positive
    // change goes to the other branch.
    if (Lt(a, std::fabs(c))) {
        a = c;
        q = p * 0.25;
    } else {
        // Here c / a is 1, whose arcsine is a quarter turn, so q comes out as a quarter of the
        // period, as in the branch above. That is why opposite changes give mirrored curves.
        q = p / kTwoPi * std::asin(static_cast<double>(static_cast<float>(c / a)));
    }
    // A sine wave whose height doubles with each tenth of the duration, reaching the full change
    // at the end; the Out form below is a wave that decays at the same rate.
    if (form == 0) return -(a * std::pow(2, 10 * (T - 1)) * std::sin(((T - 1) * d - q) * kTwoPi / p)) + b;
    if (form == 1) return a * std::pow(2, -10 * T) * std::sin((T * d - q) * kTwoPi / p) + c + b;
    // The two InOut halves meet in the middle: at T = 1 the sine is -1, so this half tends to b +
    // c / 2, and the one below gives -c / 2 + c + b, the same place.
    if (Lt(T, 1)) return -0.5 * (a * std::pow(2, 10 * (T - 1)) * std::sin(((T - 1) * d - q) * kTwoPi / p)) + b;
    return a * std::pow(2, -10 * (T - 1)) * std::sin(((T - 1) * d - q) * kTwoPi / p) * 0.5 + c + b;
}

// Textbook shapes of x = t / d, the value being b + c × shape.
double BounceShape(double x) {
    // The same bounces written in fractions of 2.75. Neighbouring parabolas both reach 1 where
    // they meet (at x = 1 / k the first gives n / k² = 1, the second 0.25 + 0.75), so plain
    // comparisons serve here in place of the tolerant ones.
    const double n = 7.5625, k = 2.75;
    if (x < 1 / k) return n * x * x;
    const double u = x < 2 / k ? x - 1.5 / k : x < 2.5 / k ? x - 2.25 / k : x - 2.625 / k;
    return n * u * u + (x < 2 / k ? 0.75 : x < 2.5 / k ? 0.9375 : 0.984375);
}

// One easing function with two separate expectations: `part` must be matched exactly, so its
// arithmetic may not be rearranged, while `shape` works on the fraction of the duration alone and
// is matched within a small tolerance.
struct EaseRow {
    const char* name;
    CompiledScriptFunction function;
    Form part;                          // the order of operations of the formula
    std::function<double(double)> shape;  // the textbook curve
    // The inclusive end of the loop over eighths: 10 goes on to 1.25 durations. EaseInCirc stops
    // at 8, since past the end it would need the root of a negative number.
    double lastDefined;                 // the last eighth of the duration where it is defined
};

// The table both the formula test and the sampled-curve test read. The second finds a row by its
// name without "Ease" and in lower case, so a name here must keep that pattern. The stored
// functions outlive this call, hence the helpers and constants are captured by copy.
std::vector<EaseRow> Rows() {
    // s sets how far the Back curves overshoot; the larger s2 serves EaseInOutBack, whose halves
    // are each scaled by 0.5.
    const double s = 1.70158, s2 = s * 1.525;
    // Builds an in-out curve from two shapes, the second measured back from the end; that is why
    // callers pass the In shape twice. For squares at x = 0.75 it gives 1 - 0.5² / 2 = 0.875.
    auto half = [](double x, auto in, auto out) { return x < 0.5 ? in(2 * x) / 2 : 1 - out(2 - 2 * x) / 2; };
    auto pw = [](double x, int n) { return std::pow(x, n); };
    return {
        {"EaseLinear", zkc_Script_EaseLinear, [](double t, double b, double c, double d) { return c * t / d + b; },
         [](double x) { return x; }, 10},
        {"EaseInQuad", zkc_Script_EaseInQuad, [](double t, double b, double c, double d) { return c * t / d * t / d + b; },
         [](double x) { return x * x; }, 10},
        {"EaseOutQuad", zkc_Script_EaseOutQuad,
         [](double t, double b, double c, double d) { return (-c) * t / d * (t / d - 2) + b; },
         [](double x) { return 1 - (1 - x) * (1 - x); }, 10},
        {"EaseInOutQuad", zkc_Script_EaseInOutQuad,
         [](double t, double b, double c, double d) {
             const double T = 2 * t / d;
             // T runs from 0 to 2 over the duration. At three quarters T is 1.5, and -0.5 × (0.5 ×
             // -1.5 - 1) gives 0.875 of the change.
             return Lt(T, 1) ? c * 0.5 * T * T + b : c * (-0.5) * ((T - 1) * (T - 3) - 1) + b;
         },
         [=](double x) { return half(x, [](double y) { return y * y; }, [](double y) { return y * y; }); }, 10},
        {"EaseInCubic", zkc_Script_EaseInCubic, [](double t, double b, double c, double d) { return c * std::pow(t / d, 3) + b; },
         [=](double x) { return pw(x, 3); }, 10},
        {"EaseOutCubic", zkc_Script_EaseOutCubic,
         [](double t, double b, double c, double d) { return c * (std::pow(t / d - 1, 3) + 1) + b; },
         [=](double x) { return 1 - pw(1 - x, 3); }, 10},
        {"EaseInOutCubic", zkc_Script_EaseInOutCubic,
         [](double t, double b, double c, double d) {
             const double T = 2 * t / d;
             return Lt(T, 1) ? c * 0.5 * std::pow(T, 3) + b : c * 0.5 * (std::pow(T - 2, 3) + 2) + b;
         },
         [=](double x) { return half(x, [=](double y) { return pw(y, 3); }, [=](double y) { return pw(y, 3); }); }, 10},
        {"EaseInQuart", zkc_Script_EaseInQuart, [](double t, double b, double c, double d) { return c * std::pow(t / d, 4) + b; },
         [=](double x) { return pw(x, 4); }, 10},
        {"EaseOutQuart", zkc_Script_EaseOutQuart,
         [](double t, double b, double c, double d) { return c * (-(std::pow(t / d - 1, 4) - 1)) + b; },
         [=](double x) { return 1 - pw(1 - x, 4); }, 10},
        {"EaseInOutQuart", zkc_Script_EaseInOutQuart,
         [](double t, double b, double c, double d) {
             const double T = 2 * t / d;
             // T - 2 is negative in the second half, but its even power is positive, so the signs
             // are turned against the cubic and quintic forms. At T = 1.5: -0.5 × (0.0625 - 2) =
             // 0.96875.
             return Lt(T, 1) ? c * 0.5 * std::pow(T, 4) + b : c * (-0.5) * (std::pow(T - 2, 4) - 2) + b;
         },
         [=](double x) { return half(x, [=](double y) { return pw(y, 4); }, [=](double y) { return pw(y, 4); }); }, 10},
        {"EaseInQuint", zkc_Script_EaseInQuint, [](double t, double b, double c, double d) { return c * std::pow(t / d, 5) + b; },
         [=](double x) { return pw(x, 5); }, 10},
        {"EaseOutQuint", zkc_Script_EaseOutQuint,
         [](double t, double b, double c, double d) { return c * (std::pow(t / d - 1, 5) + 1) + b; },
         [=](double x) { return 1 - pw(1 - x, 5); }, 10},
        {"EaseInOutQuint", zkc_Script_EaseInOutQuint,
         [](double t, double b, double c, double d) {
             const double T = 2 * t / d;
             return Lt(T, 1) ? c * 0.5 * std::pow(T, 5) + b : c * 0.5 * (std::pow(T - 2, 5) + 2) + b;
         },
         [=](double x) { return half(x, [=](double y) { return pw(y, 5); }, [=](double y) { return pw(y, 5); }); }, 10},
        {"EaseInSine", zkc_Script_EaseInSine,
         [](double t, double b, double c, double d) { return c * (1 - std::cos(t / d * kHalfPi)) + b; },
         [](double x) { return 1 - std::cos(x * M_PI / 2); }, 10},
        {"EaseOutSine", zkc_Script_EaseOutSine,
         [](double t, double b, double c, double d) { return c * std::sin(t / d * kHalfPi) + b; },
         [](double x) { return std::sin(x * M_PI / 2); }, 10},
        {"EaseInOutSine", zkc_Script_EaseInOutSine,
         [](double t, double b, double c, double d) { return c * 0.5 * (1 - std::cos(kPi * t / d)) + b; },
         [](double x) { return (1 - std::cos(M_PI * x)) / 2; }, 10},
        {"EaseInCirc", zkc_Script_EaseInCirc,
         [](double t, double b, double c, double d) { return c * (1 - std::sqrt(1 - t / d * t / d)) + b; },
         [](double x) { return 1 - std::sqrt(1 - x * x); }, 8},
        {"EaseOutCirc", zkc_Script_EaseOutCirc,
         [](double t, double b, double c, double d) {
             const double T = t / d - 1;
             // The absolute value keeps the root defined outside the duration, where the circle is
             // mirrored: at three durations T is 2 and the result is the root of 3. It does not
             // help with NaN from 0 / 0.
             return c * std::sqrt(std::fabs(1 - T * T)) + b;
         },
         [](double x) { return std::sqrt(std::fabs(1 - (x - 1) * (x - 1))); }, 10},
        {"EaseInOutCirc", zkc_Script_EaseInOutCirc,
         [](double t, double b, double c, double d) {
             const double T = 2 * t / d;
             if (Lt(T, 1)) return c * 0.5 * (1 - std::sqrt(std::fabs(1 - T * T))) + b;
             return c * 0.5 * (std::sqrt(std::fabs(1 - (T - 2) * (T - 2))) + 1) + b;
         },
         [=](double x) {
             auto circ = [](double y) { return 1 - std::sqrt(std::fabs(1 - y * y)); };
             return half(x, circ, circ);
         },
         10},
        {"EaseInExpo", zkc_Script_EaseInExpo,
         [](double t, double b, double c, double d) { return Eq(t, 0) ? b : c * std::pow(2, 10 * (t / d - 1)) + b; },
         [](double x) { return x == 0 ? 0 : std::exp2(10 * x - 10); }, 10},
        {"EaseOutExpo", zkc_Script_EaseOutExpo,
         [](double t, double b, double c, double d) {
             // Without the end case the curve would stop at 1 - 2^-10, about 0.999 of the change.
             // The test compares times, not fractions, so it needs no division and holds for a
             // duration of 0.
             return Eq(t, d) ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
         },
         [](double x) { return x == 1 ? 1 : 1 - std::exp2(-10 * x); }, 10},
        {"EaseInOutExpo", zkc_Script_EaseInOutExpo,
         [](double t, double b, double c, double d) {
             // The start is tested before the end, so when time and duration are both 0 the start
             // wins.
             if (Eq(t, 0)) return b;
             if (Eq(t, d)) return b + c;
             const double T = 2 * t / d;
             if (Lt(T, 1)) return c * 0.5 * std::pow(2, 10 * (T - 1)) + b;
             return c * 0.5 * (-std::pow(2, -10 * (T - 1)) + 2) + b;
         },
         [](double x) {
             // Exact comparison is enough here: the eighths used by the test are exact in binary,
             // so t / d comes back as exactly 0 or 1 at the ends.
             if (x == 0 || x == 1) return x;
             return x < 0.5 ? std::exp2(20 * x - 10) / 2 : (2 - std::exp2(10 - 20 * x)) / 2;
         },
         10},
        {"EaseInBack", zkc_Script_EaseInBack,
         [=](double t, double b, double c, double d) {
             const double T = t / d;
             // Dips below the start before rising: at half the duration it is 0.25 × (1.35079 -
             // 1.70158), about -0.0877 of the change.
             return c * T * T * ((s + 1) * T - s) + b;
         },
         [=](double x) { return (s + 1) * x * x * x - s * x * x; }, 10},
        {"EaseOutBack", zkc_Script_EaseOutBack,
         [=](double t, double b, double c, double d) {
             const double T = t / d - 1;
             return c * (T * T * ((s + 1) * T + s) + 1) + b;
         },
         [=](double x) { return 1 + (s + 1) * pw(x - 1, 3) + s * pw(x - 1, 2); }, 10},
        {"EaseInOutBack", zkc_Script_EaseInOutBack,
         [=](double t, double b, double c, double d) {
             const double T = t / d * 2;
             // The first half is scaled by 0.5, and so is its dip. With s2 at about 2.595, a
             // quarter of the way gives about -0.0997 of the change, still close to a tenth.
             if (Lt(T, 1)) return c * 0.5 * (((s2 + 1) * T - s2) * T * T) + b;
             const double U = T - 2;
             return c * 0.5 * (((s2 + 1) * U + s2) * U * U + 2) + b;
         },
         [=](double x) {
             auto back = [=](double y) { return y * y * ((s2 + 1) * y - s2); };
             return half(x, back, back);
         },
         10},
        {"EaseInBounce", zkc_Script_EaseInBounce, InBounce, [](double x) { return 1 - BounceShape(1 - x); }, 10},
        {"EaseOutBounce", zkc_Script_EaseOutBounce, OutBounce, BounceShape, 10},
        {"EaseInOutBounce", zkc_Script_EaseInOutBounce,
         [](double t, double b, double c, double d) {
             // Each half runs a whole bounce from 0 over the full change and then halves it; b is
             // added outside so that it is not halved too. At exactly half the second branch is
             // taken: from 10 by -30 it gives 0 - 15 + 10 = -5.
             if (Lt(t, d * 0.5)) return InBounce(t * 2, 0, c, d) * 0.5 + b;
             return OutBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
         },
         [](double x) { return x < 0.5 ? (1 - BounceShape(1 - 2 * x)) / 2 : (1 + BounceShape(2 * x - 1)) / 2; }, 10},
        {"EaseInElastic", zkc_Script_EaseInElastic,
         [](double t, double b, double c, double d) { return Elastic(0, t, b, c, d); },
         [](double x) {
             if (x == 0 || x == 1) return x;
             // The period 0.3 and its quarter 0.075 multiplied out: (x - 1 - 0.075) / 0.3 is (10x
             // - 10.75) / 3.
             return -std::exp2(10 * x - 10) * std::sin((10 * x - 10.75) * (2 * M_PI / 3));
         },
         10},
        {"EaseOutElastic", zkc_Script_EaseOutElastic,
         [](double t, double b, double c, double d) { return Elastic(1, t, b, c, d); },
         [](double x) {
             if (x == 0 || x == 1) return x;
             return std::exp2(-10 * x) * std::sin((10 * x - 0.75) * (2 * M_PI / 3)) + 1;
         },
         10},
        {"EaseInOutElastic", zkc_Script_EaseInOutElastic,
         [](double t, double b, double c, double d) { return Elastic(2, t, b, c, d); },
         [](double x) {
             if (x == 0 || x == 1) return x;
             // With T = 2x and the period 0.45, (2x - 1 - 0.1125) / 0.45 becomes (20x - 11.125) /
             // 4.5.
             const double k = 2 * M_PI / 4.5;
             return x < 0.5 ? -(std::exp2(20 * x - 10) * std::sin((20 * x - 11.125) * k)) / 2
                            : std::exp2(-20 * x + 10) * std::sin((20 * x - 11.125) * k) / 2 + 1;
         },
         10},
    };
}

Value Str(const char* text) { return Value::String(text); }
// Gives empty text for a value of another kind or a string without text, so a comparison with a
// real name fails instead of reading through a null pointer.
std::string Text(const RValue& value) {
    return KindOf(value) == KIND_STRING && value.pRefString && value.pRefString->m_text ? value.pRefString->m_text : "";
}

// One running game and the means to call its compiled script functions directly. Start must have
// succeeded before the other methods are used, as they work on the game's state.
struct Eases {
    GameHarness game{{}, "-noaudio"};
    bool Start() { return game.Started() && game.Frames(2); }
    // Calls a script function with no self or other instance. The arguments are copied first and
    // the pointers taken once the vector is full: growing it later would leave them dangling.
    Value Run(CompiledScriptFunction function, std::initializer_list<Value> args) {
        std::vector<Value> values(args);
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
    double Ease(CompiledScriptFunction function, double t, double b, double c, double d) {
        return Run(function, {Value(t), Value(b), Value(c), Value(d)}).Real();
    }
    std::string ErrorOf(CompiledScriptFunction function, std::initializer_list<Value> args) {
        return testbuiltins::ErrorOf([&] { Run(function, args); });
    }
    Value Sys(const char* member) { return game.Call("variable_struct_get", {game.Global("TZKQ"), Str(member)}); }
};

TEST(HarnessTweenEase, TheThirtyOneFormulasMatchTheirClosedFormsAtEveryEighth) {
    Eases e;
    ASSERT_TRUE(e.Start()) << e.game.Error();
    struct Movement {
        double start, change, duration;
    };
    for (const EaseRow& row : Rows()) {
        // The second movement has a start other than 0, a negative change and a duration other
        // than 1, so a formula that drops or swaps one of them shows, which the unit movement
        // would hide.
        for (const Movement m : {Movement{0, 1, 1}, Movement{10, -30, 2.5}}) {
            // Begins a quarter of the duration before the start: the functions do not clamp the
            // time, and their values outside the duration are checked too.
            for (int k = -2; k <= row.lastDefined; ++k) {
                const double t = m.duration * k / 8;
                SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(k) + "/8 of " + std::to_string(m.duration));
                const double got = e.Ease(row.function, t, m.start, m.change, m.duration);
                EXPECT_EQ(got, row.part(t, m.start, m.change, m.duration));
                const double textbook = m.start + m.change * row.shape(t / m.duration);
                // The tolerance grows with the numbers involved: from 10 by -30 it is 4e-11.
                EXPECT_NEAR(got, textbook, 1e-12 * (std::fabs(m.start) + std::fabs(m.change)));
                if (k == 0) {
                    EXPECT_NEAR(got, m.start, 1e-12 * std::fabs(m.change));
                } else if (k == 8) {
                    EXPECT_NEAR(got, m.start + m.change, 1e-12 * std::fabs(m.change));
                }
            }
        }
        // A fifth argument (the tween) changes nothing.
        Value withFifth = e.Run(row.function, {Value(0.3), Value(2.0), Value(5.0), Value(1.0), zk::NewArray()});
        EXPECT_EQ(withFifth.Real(), e.Ease(row.function, 0.3, 2, 5, 1)) << row.name;
    }
}

TEST(HarnessTweenEase, EdgePointsZeroDurationsAndTheCircleOutsideItsRange) {
    Eases e;
    ASSERT_TRUE(e.Start()) << e.game.Error();
    const double inf = std::numeric_limits<double>::infinity();
    struct Exact {
        const char* what;
        CompiledScriptFunction function;
        double t, b, c, d, expected;
    };
    // Expectations held exactly. The Expo rows with duration 0 return before dividing: EaseInExpo
    // sees time 0 and gives the start, 2, while EaseOutExpo sees time equal to duration and gives
    // the end, 2 + 5 = 7. EaseLinear has no such case and divides 1 by 0, giving infinity.
    const Exact rows[] = {
        {"InExpo just past 0 is the start", zkc_Script_EaseInExpo, 0.000005, 3, 7, 1, 3},
        {"OutExpo just short of the end is the end", zkc_Script_EaseOutExpo, 1 - 0.000005, 3, 7, 1, 10},
        {"InElastic with a change within epsilon", zkc_Script_EaseInElastic, 0.5, 3, 0.000005, 1, 3},
        {"OutElastic with a change within epsilon", zkc_Script_EaseOutElastic, 0.5, 3, -0.000005, 1, 3},
        {"InOutElastic with a change within epsilon", zkc_Script_EaseInOutElastic, 0.7, 3, 0.000005, 1, 3},
        {"InExpo of time 0 and duration 0", zkc_Script_EaseInExpo, 0, 2, 5, 0, 2},
        {"OutExpo of time 0 and duration 0", zkc_Script_EaseOutExpo, 0, 2, 5, 0, 7},
        {"Linear over duration 0", zkc_Script_EaseLinear, 1, 0, 1, 0, inf},
        {"InOutBounce at half takes its second branch", zkc_Script_EaseInOutBounce, 1.25, 10, -30, 2.5, -5},
        {"OutBounce at the end", zkc_Script_EaseOutBounce, 2.5, 10, -30, 2.5, -20},
        {"OutCirc at three durations mirrors the circle", zkc_Script_EaseOutCirc, 3, 0, 1, 1, std::sqrt(3.0)},
    };
    for (const Exact& row : rows) EXPECT_EQ(e.Ease(row.function, row.t, row.b, row.c, row.d), row.expected) << row.what;
    // Time 1 over duration 0 is infinite, not NaN, and the absolute value keeps it positive, so
    // the root raises no error, unlike 0 / 0 below.
    EXPECT_TRUE(std::isnan(e.Ease(zkc_Script_EaseOutCirc, 1, 0, 1, 0)) || std::isinf(e.Ease(zkc_Script_EaseOutCirc, 1, 0, 1, 0)));
    // A numeric text as the change is negated as its real value.
    const Value fromText = e.Run(zkc_Script_EaseOutQuad, {Value(0.5), Value(0.0), Str("5"), Value(1.0)});
    EXPECT_EQ(fromText.Kind(), KIND_NUMBER);
    // -5 × 0.5 × (0.5 - 2) = 3.75. The kind is checked first, so a result of another kind fails
    // above without being read as a number.
    if (fromText.Kind() == KIND_NUMBER) { EXPECT_EQ(fromText.Real(), 3.75); }

    // The square root's errors.
    EXPECT_EQ(e.ErrorOf(zkc_Script_EaseInCirc, {Value(2.0), Value(0.0), Value(1.0), Value(1.0)}),
              "Cannot apply sqrt to negative number.");
    // 1 / 0 is infinite, so the root's argument is minus infinity and counts as negative; in the
    // row above it is 1 - 4 = -3.
    EXPECT_EQ(e.ErrorOf(zkc_Script_EaseInCirc, {Value(1.0), Value(0.0), Value(1.0), Value(0.0)}),
              "Cannot apply sqrt to negative number.");
    // 0 / 0 is NaN, which the absolute value in the other two functions does not remove, so all
    // three report it.
    for (CompiledScriptFunction circ : {zkc_Script_EaseInCirc, zkc_Script_EaseOutCirc, zkc_Script_EaseInOutCirc})
        EXPECT_EQ(e.ErrorOf(circ, {Value(0.0), Value(0.0), Value(1.0), Value(0.0)}), "Cannot apply sqrt to NaN");

    // The Elastic mirror: change -x gives 2 × start minus the result for x.
    for (double t : {0.1, 0.35, 0.8})
        EXPECT_NEAR(e.Ease(zkc_Script_EaseOutElastic, t, 4, -3, 1), 8 - e.Ease(zkc_Script_EaseOutElastic, t, 4, 3, 1), 1e-12);

    // The Back overshoot: 1.1000 near 0.5801 out, -0.1000 near 0.4199 in.
    double peak = 0, peakAt = 0, dip = 0, dipAt = 0;
    // Steps of 0.0001, as fine as the tolerance on the positions below.
    for (int i = 0; i <= 10000; ++i) {
        const double t = i / 10000.0;
        const double out = e.Ease(zkc_Script_EaseOutBack, t, 0, 1, 1), in = e.Ease(zkc_Script_EaseInBack, t, 0, 1, 1);
        if (out > peak) peak = out, peakAt = t;
        if (in < dip) dip = in, dipAt = t;
    }
    EXPECT_NEAR(peak, 1.1000, 0.00005);
    EXPECT_NEAR(peakAt, 0.5801, 0.0001);
    // In is Out turned about the middle, so the dip mirrors the peak: -0.1 is 1 - 1.1, and 0.4199
    // is 1 - 0.5801.
    EXPECT_NEAR(dip, -0.1000, 0.00005);
    EXPECT_NEAR(dipAt, 0.4199, 0.0001);
}

TEST(HarnessTweenEase, TheNameTableHoldsSampledCurvesWithinTheInterpolationBound) {
    Eases e;
    ASSERT_TRUE(e.Start()) << e.game.Error();
    const Value table = e.Sys("ShortCodesEase");
    // The game ships its three curves: the 67 names of the function rows
    // twice, the empty name, and the curves' 5 names twice.
    EXPECT_EQ(e.game.Call("ds_map_size", {table}).Real(), 145);
    // The table already exists after the start, so another call to the builder returns 0 and must
    // leave the size as it was.
    EXPECT_EQ(e.Run(zkc_Script_TZKQ_2_EaseFunctions, {}).Real(), 0) << "built once";
    EXPECT_EQ(e.game.Call("ds_map_size", {table}).Real(), 145);
    const Value linear = e.game.Call("ds_map_find_value", {table, Str("")});
    // Compares the object pointers: both names must lead to the very same channel, not to equal
    // copies.
    EXPECT_EQ(e.game.Call("ds_map_find_value", {table, Str("~linear")}).pObj, linear.pObj);
    EXPECT_EQ(e.game.Call("array_length", {e.game.Member(linear, "points")}).Real(), 2);
    EXPECT_EQ(Text(e.game.Call("typeof", {e.game.Call("ds_map_find_value", {table, Str("~fastslow")})})), "ref");

    // Each sampled channel (121 points at k / 120) against its function at
    // 1,000 positions: within h²/8 of the largest bend nearby, plus single
    // precision.
    const double h = 1.0 / 120;
    const std::vector<EaseRow> rows = Rows();
    const char* names[] = {"linear",     "insine",     "outsine",      "inoutsine",  "inquad",     "outquad",
                           "inoutquad",  "incubic",    "outcubic",     "inoutcubic", "inquart",    "outquart",
                           "inoutquart", "inquint",    "outquint",     "inoutquint", "incirc",     "outcirc",
                           "inoutcirc",  "inexpo",     "outexpo",      "inoutexpo",  "inback",     "outback",
                           "inoutback",  "inbounce",   "outbounce",    "inoutbounce", "inelastic", "outelastic",
                           "inoutelastic"};
    for (const char* name : names) {
        const Value channel = e.game.Call("ds_map_find_value", {table, Str(name)});
        const EaseRow* row = nullptr;
        for (const EaseRow& r : rows) {
            // Skips the four letters of "Ease": "EaseInOutQuad" becomes "inoutquad".
            std::string lower = r.name + 4;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
            if (lower == name) row = &r;
        }
        // Must stop the test here, because the row is dereferenced below.
        ASSERT_NE(row, nullptr) << name;
        // A straight line needs just its two ends; the other functions are sampled at 121 points.
        ASSERT_EQ(e.game.Call("array_length", {e.game.Member(channel, "points")}).Real(), std::string(name) == "linear" ? 2 : 121)
            << name;
        auto f = [&](double x) { return row->part(x, 0, 1, 1); };
        for (int i = 0; i < 1000; ++i) {
            // Middles of thousandths, from 0.0005 to 0.9995. None falls on a multiple of 1 / 120,
            // where a sampled point would hide the interpolation error.
            const double x = (i + 0.5) / 1000;
            // The sampled point at or before x: 0.0105 lies 1.26 steps in, so its stretch begins
            // at 1 / 120.
            const double lo = std::floor(x / h) * h;
            double bend = 0;
            for (int j = 0; j <= 20; ++j) {
                // The position is kept one dx inside the ends, so that f is never asked for a
                // value outside 0 to 1, where the InCirc form has no real root.
                const double y = std::min(std::max(lo + h * j / 20, h / 40), 1 - h / 40), dx = h / 40;
                // The second difference estimates the second derivative; the largest of 21 places
                // along the stretch goes into the bound.
                bend = std::max(bend, std::fabs(f(y + dx) - 2 * f(y) + f(y - dx)) / (dx * dx));
            }
            const double error = std::fabs(e.game.Call("animcurve_channel_evaluate", {channel, Value(x)}).Real() - f(x));
            // For "inquad" the bend is 2, so the bound is 2 / (8 × 14400), about 1.74e-5, plus the
            // 2e-6 allowed for single precision.
            EXPECT_LE(error, h * h / 8 * bend + 2e-6) << name << " at " << x;
        }
    }
}

TEST(HarnessTweenEase, EaseEvaluatesByKindAndNamesAreRegisteredStripped) {
    Eases e;
    ASSERT_TRUE(e.Start()) << e.game.Error();
    const Value linearMethod = e.game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_EaseLinear_code)});
    struct Row {
        const char* what;
        Value ease;
        double v1, v2, amount, expected, within;
    };
    // Names and curves are read from sampled points and get a tolerance; the method and the script
    // id run the function itself and must be exact, so EaseInQuad half way from 0 to 8 is 8 × 0.25
    // = 2.
    const Row rows[] = {
        {"the name linear", Str("linear"), 10, 20, 0.5, 15, 1e-5},
        {"the name with ~", Str("~linear"), 10, 20, 0.5, 15, 1e-5},
        {"the empty name", Str(""), 10, 20, 0.5, 15, 1e-5},
        {"a name in capitals and underscores", Str("In_Sine"), 0, 1, 0.5, 1 - std::cos(M_PI / 4), 1e-5},
        {"a method, exactly", linearMethod, 2, 4, 0.5, 3, 0},
        {"a script id", zk::FunctionRef(zkc_Script_EaseInQuad_code), 0, 8, 0.5, 2, 0},
        {"a curve id, channel 0", Value(1.0), 0, 1, 0.5, 0.5, 1e-5},  // EaseMidSlow's middle point
    };
    for (const Row& row : rows)
        EXPECT_NEAR(e.Run(zkc_Script_Ease, {Value(row.v1), Value(row.v2), Value(row.amount), row.ease}).Real(), row.expected,
                    row.within)
            << row.what;
    // The cache key is the name as it was passed, capitals and underscore included, not its
    // stripped form. The check relies on the loop above having used that name.
    EXPECT_TRUE(static_cast<bool>(e.game.Call("ds_map_exists", {e.Sys("Cache"), Str("In_Sine")}))) << "cached on the way";

    // Unregistered names and undefined reach the channel evaluation, which
    // reports (a script's value is its id, a number, and runs).
    for (const Value& bad : {Str("nosuchease"), Value::Undefined()}) {
        const std::string error = testbuiltins::ErrorOf([&] { e.Run(zkc_Script_Ease, {Value(0.0), Value(1.0), Value(0.5), bad}); });
        // Looks for the reporting function's name within the message, so the rest of the wording
        // may change.
        EXPECT_NE(error.find("animcurvechannel_evaluate()"), std::string::npos) << error;
    }

    // EaseToCurve's points; EaseToString replaces and strips; a name
    // registered to a name is followed once, then reports.
    const Value curve = e.Run(zkc_Script_EaseToCurve, {zk::FunctionRef(zkc_Script_EaseOutQuad_code)});
    const Value points = e.game.Member(curve, "points");
    ASSERT_EQ(e.game.Call("array_length", {points}).Real(), 121);
    EXPECT_EQ(e.game.Member(zk::At(points, 60), "posx").Real(), 60.0 / 120);
    // Point 60 of 0 to 120 is the middle, where EaseOutQuad is 1 - 0.5² = 0.75.
    EXPECT_EQ(e.game.Member(zk::At(points, 60), "value").Real(), 0.75);
    e.Run(zkc_Script_EaseToString, {Str("My_Ease"), zk::FunctionRef(zkc_Script_EaseInQuad_code)});
    EXPECT_NEAR(e.Run(zkc_Script_Ease, {Value(0.0), Value(8.0), Value(0.5), Str("myease")}).Real(), 2, 0);
    // The look-up strips as the registration does, so "My_Ease", "myease" and "~MYEASE" all meet
    // in one entry.
    EXPECT_NEAR(e.Run(zkc_Script_Ease, {Value(0.0), Value(8.0), Value(0.5), Str("~MYEASE")}).Real(), 2, 0);
    e.Run(zkc_Script_EaseToString, {Str("myease"), Str("linear")});
    // The entry now leads to "linear": half way from 0 to 8 is 4 instead of 2, and the tolerance
    // is back because the value comes from a channel.
    EXPECT_NEAR(e.Run(zkc_Script_Ease, {Value(0.0), Value(8.0), Value(0.5), Str("myease")}).Real(), 4, 1e-5);
    e.Run(zkc_Script_EaseToString, {Str("loop_a"), Str("loopb")});
    // Closes a ring of two names, each registered to the other. Following names until a curve
    // turns up would never end.
    e.Run(zkc_Script_EaseToString, {Str("loop_b"), Str("loopa")});
    const std::string loop = testbuiltins::ErrorOf([&] { e.Run(zkc_Script_Ease, {Value(0.0), Value(1.0), Value(0.5), Str("loopa")}); });
    EXPECT_NE(loop.find("animcurvechannel_evaluate()"), std::string::npos) << "no endless look-up: " << loop;
    // An instance is a struct to the registration, and no curve: it reports
    // at once and nothing is stored.
    const Value id = e.game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(45.0)});
    // The registration needs the instance itself, not the number instance_create_depth returned,
    // so it is looked up by id and wrapped as an object value.
    const Value instance = zk::ObjectValue(zk::AsObject(Instance_FindById(id.Int())));
    const std::string notCurve = testbuiltins::ErrorOf([&] { e.Run(zkc_Script_EaseToString, {Str("byinstance"), instance}); });
    EXPECT_NE(notCurve.find("animcurve_get() - specified curve not valid"), std::string::npos) << notCurve;
    // The missing key shows that the error came before anything was written to the table.
    EXPECT_FALSE(static_cast<bool>(e.game.Call("ds_map_exists", {e.Sys("ShortCodesEase"), Str("byinstance")})));
    e.game.Call("instance_destroy", {id});
}

}  // namespace
