// The game's three ad-network identifiers (configuration: placeholders of
// the network's form, publisher part ~ application and / unit numbers) and
// the gate for the house promotion banner.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(mAdController)
ZK_VARIABLE(consentGranted)
ZK_VARIABLE(consentType)
ZK_VARIABLE(get_app_id)
ZK_VARIABLE(get_interstitial_id)
ZK_VARIABLE(get_rewarded_id)
ZK_VARIABLE(can_show_internal_ad)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(os_is_network_connected)

ZK_SCRIPT(get_app_id) { fn.ret(ZK_STR("ca-app-pub-0000000000000000~0000000000")); }
ZK_SCRIPT(get_interstitial_id) { fn.ret(ZK_STR("ca-app-pub-0000000000000000/0000000001")); }
ZK_SCRIPT(get_rewarded_id) { fn.ret(ZK_STR("ca-app-pub-0000000000000000/0000000002")); }

// The unit's global code: the three identifiers under their global names.
ZK_GLOBAL_SCRIPT(AdUnitIDs) {
    fn.line(1);
    zk::global[var::get_app_id] = zk::MakeMethod(zkc_Script_get_app_id);
    zk::global[var::get_interstitial_id] = zk::MakeMethod(zkc_Script_get_interstitial_id);
    zk::global[var::get_rewarded_id] = zk::MakeMethod(zkc_Script_get_rewarded_id);
}

// Open only with the ad controller, a network, and consent either never
// granted or granted with consent type 1.
ZK_SCRIPT(can_show_internal_ad) {
    if (!fn.call(fun::instance_exists, obj::o_AdController)) return fn.ret(zk::Value::Bool(false));
    if (!fn.call(fun::os_is_network_connected)) return fn.ret(zk::Value::Bool(false));
    const zk::Value controller = zk::On(obj::o_AdController.AsValue())[var::mAdController].Get();
    if (!zk::On(controller)[var::consentGranted].Get()) return fn.ret(zk::Value::Bool(true));
    fn.ret(zk::Value::Bool(zk::On(controller)[var::consentType].Get() == 1));
}
ZK_GLOBAL_SCRIPT(can_show_internal_ad) {
    fn.line(1);
    zk::global[var::can_show_internal_ad] = zk::MakeMethod(zkc_Script_can_show_internal_ad);
}
