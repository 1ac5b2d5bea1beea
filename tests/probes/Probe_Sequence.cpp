// The sprite-sequence probe: an instance of a sprite whose frames its own
// sequence drives draws itself (the default draw) while the step advances its
// head; the headless test captures frames along the sequence
// (`zentrik_probe_pack --sequence-probe`). The game ends after 48 steps.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mSeqSteps)
ZK_FUNCTION(game_end)

namespace {
constexpr double kLastStep = 48;
}  // namespace

// mSeqSteps = 0;
ZK_EVENT(o_seq_probe, Create) { fn.self[var::mSeqSteps] = 0; }

// if (++mSeqSteps >= 48) game_end();
ZK_EVENT(o_seq_probe, EndStep) {
    fn.self[var::mSeqSteps] += 1;
    if (kLastStep <= fn.self[var::mSeqSteps]) fn.call(fun::game_end, 0.0);
}
