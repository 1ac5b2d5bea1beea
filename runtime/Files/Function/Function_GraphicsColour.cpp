// The colour built-ins: colours from components or from hue, saturation and
// value, their components, and the blend of two colours. Components and
// colours are 32-bit integers, hue, saturation, value and amount floats;
// results are reals.
#include "Function/Function_GraphicsBuiltins.h"

#include "Code/Code_FunctionArgs.h"
#include "Graphics/Graphics_Colour.h"
#include "Base/Function_Result.h"

#include <algorithm>

// Turns script arguments into calls on the colour helpers and stores each answer as a real. Every
// built-in reads its arguments by position, passes them to one helper and keeps nothing between
// calls, so no order of calls matters. Only the hue, saturation and value given to F_MakeColourHsv
// are limited here; red, green, blue and the merge amount go on as read.
void F_MakeColourRgb(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t red = QBGetInt32(argc, args, 0), green = QBGetInt32(argc, args, 1);
    Result_SetReal(result, make_colour_rgb_Direct(red, green, QBGetInt32(argc, args, 2)));
}

void F_MakeColourHsv(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ColourHSV hsv;
    // All three parts share the scale 0 to 255. A hue of 300 becomes 255 and does not wrap round,
    // and a saturation of -10 becomes 0.
    hsv.hue = std::clamp(QBGetFloat(argc, args, 0), 0.0f, 255.0f);
    hsv.saturation = std::clamp(QBGetFloat(argc, args, 1), 0.0f, 255.0f);
    hsv.value = std::clamp(QBGetFloat(argc, args, 2), 0.0f, 255.0f);
    Result_SetReal(result, Colour_FromHSV(hsv));
}

void F_ColourGetRed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, colour_get_red_Direct(QBGetInt32(argc, args, 0)));
}
void F_ColourGetGreen(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, colour_get_green_Direct(QBGetInt32(argc, args, 0)));
}
void F_ColourGetBlue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, colour_get_blue_Direct(QBGetInt32(argc, args, 0)));
}
void F_ColourGetHue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The whole colour is converted and one part kept. The cast keeps the bits, so -1 goes in as
    // 0xFFFFFFFF.
    Result_SetReal(result, Colour_ToHSV(static_cast<uint32_t>(QBGetInt32(argc, args, 0))).hue);
}
void F_ColourGetSaturation(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Colour_ToHSV(static_cast<uint32_t>(QBGetInt32(argc, args, 0))).saturation);
}
void F_ColourGetValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Colour_ToHSV(static_cast<uint32_t>(QBGetInt32(argc, args, 0))).value);
}

void F_MergeColour(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const auto c1 = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    const auto c2 = static_cast<uint32_t>(QBGetInt32(argc, args, 1));
    // The amount is passed on without a clamp, unlike the parts in F_MakeColourHsv.
    Result_SetReal(result, Colour_Merge(c1, c2, QBGetFloat(argc, args, 2)));
}
