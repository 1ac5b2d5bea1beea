// The general built-ins' registrar: type tests, methods, arrays, random
// numbers, math and conversions, strings and geometry.
#pragma once

// Registers the general built-ins into the built-in table, in their order.
void Math_InitFunctions();
