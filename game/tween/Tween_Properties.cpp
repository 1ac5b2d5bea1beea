// The property unit `TZKQ_7_Properties`: the registration of the built-in
// tween properties. Stands in (registers nothing) until the property
// system is built; the pre-processing then falls back on the target's
// variables.
#include "tween/Tween.h"

ZK_SCRIPT(TZKQ_7_Properties) { fn.line(1); }
