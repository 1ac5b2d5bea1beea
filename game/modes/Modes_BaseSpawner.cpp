// `BaseSpawner`, the interface through which the play state drives the
// round's spawner: every method does nothing, and a collectible may always
// appear. The spawners derive from it and replace methods by name.
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(Update)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Draw)
ZK_VARIABLE(DrawUI)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(ShouldSpawnCollectible)

// static OnRoomStart = function() {}; (Update, Cleanup, Draw, DrawUI, OnResize, OnEvent the same)
ZK_METHOD(BaseSpawner, Nothing) {}
// static ShouldSpawnCollectible = function() { return true; };
ZK_METHOD(BaseSpawner, ShouldSpawnCollectible) { fn.ret(zk::Value::Bool(true)); }

// function BaseSpawner() constructor { static ... (the eight methods) }
ZK_CONSTRUCTOR(BaseSpawner) {
    fn.constructor({{var::OnRoomStart, zkc_Method_BaseSpawner_Nothing},
                    {var::Update, zkc_Method_BaseSpawner_Nothing},
                    {var::Cleanup, zkc_Method_BaseSpawner_Nothing},
                    {var::Draw, zkc_Method_BaseSpawner_Nothing},
                    {var::DrawUI, zkc_Method_BaseSpawner_Nothing},
                    {var::OnResize, zkc_Method_BaseSpawner_Nothing},
                    {var::OnEvent, zkc_Method_BaseSpawner_Nothing},
                    {var::ShouldSpawnCollectible, zkc_Method_BaseSpawner_ShouldSpawnCollectible}});
}
