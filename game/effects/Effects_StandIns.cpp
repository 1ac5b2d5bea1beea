// The sound and music managers and the post-processing object, as far as
// start-up needs them: each takes messages and resizes without acting on
// them.
#include "framework/Framework.h"

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnResize)

ZK_METHOD(AudioManager, OnEvent) {}
ZK_METHOD(AudioManager, Update) {}
ZK_CONSTRUCTOR(SfxManager) { fn.constructor({{var::OnEvent, zkc_Method_AudioManager_OnEvent}, {var::Update, zkc_Method_AudioManager_Update}}); }          // stands in until "Music and sound"
ZK_CONSTRUCTOR(IngameMusicManager) { fn.constructor({{var::OnEvent, zkc_Method_AudioManager_OnEvent}, {var::Update, zkc_Method_AudioManager_Update}}); }  // stands in until "Music and sound"
ZK_CONSTRUCTOR(TitleMusicManager) { fn.constructor({{var::OnEvent, zkc_Method_AudioManager_OnEvent}}); }   // stands in until "Music and sound"

ZK_METHOD(o_PostProcessing, OnResize) {}
ZK_EVENT(o_PostProcessing, Create) {  // stands in until "Visual effects"
    fn.self[var::OnResize] = fn.method(zkc_Method_o_PostProcessing_OnResize);
}
