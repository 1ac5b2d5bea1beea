// The game-over confetti, as far as the game-over screen needs it: a burst
// that lays out, moves and draws nothing.
#include "framework/Framework.h"

ZK_VARIABLE(Init)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)

ZK_METHOD(GameOverConfettiRenderer, Nothing) {}
ZK_CONSTRUCTOR(GameOverConfettiRenderer) {  // stands in until "Visual effects"
    fn.constructor({{var::Init, zkc_Method_GameOverConfettiRenderer_Nothing},
                    {var::Update, zkc_Method_GameOverConfettiRenderer_Nothing},
                    {var::Draw, zkc_Method_GameOverConfettiRenderer_Nothing}});
}
