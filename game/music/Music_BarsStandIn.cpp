// The beat bars behind the play area as far as a round needs them: they take
// their height and colour, rise on no beat and draw nothing.
#include "framework/Framework.h"

ZK_VARIABLE(mHeightScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(OnHalfBeat)

ZK_METHOD(BgMusicBars, Nothing) {}

ZK_CONSTRUCTOR(BgMusicBars) {  // stands in until "Music and sound"
    fn.constructor({{var::Update, zkc_Method_BgMusicBars_Nothing},
                    {var::Draw, zkc_Method_BgMusicBars_Nothing},
                    {var::OnBeat, zkc_Method_BgMusicBars_Nothing},
                    {var::OnHalfBeat, zkc_Method_BgMusicBars_Nothing}});
    fn.self[var::mHeightScale] = 1.0;
    fn.self[var::mColor] = c_white;
}
ZK_CONSTRUCTOR(BgMusicBarsGlitchMode) {  // stands in until "Music and sound"
    fn.constructor({{var::Update, zkc_Method_BgMusicBars_Nothing},
                    {var::Draw, zkc_Method_BgMusicBars_Nothing},
                    {var::OnBeat, zkc_Method_BgMusicBars_Nothing},
                    {var::OnHalfBeat, zkc_Method_BgMusicBars_Nothing}});
    fn.self[var::mHeightScale] = 1.0;
    fn.self[var::mColor] = c_white;
}
