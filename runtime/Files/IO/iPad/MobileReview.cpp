// The store-review and orientation extension classes. There is no store to
// ask for a rating here and the window's orientation does not change: the
// requests are accepted and logged.
#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/ExtensionClasses.h"

#include "Base/Debug_Console.h"

namespace {

class MobileReview final : public ExtensionObject {
public:
    const ExtensionClass& Class() const override { return kMobileReviewClass; }
};

class DeviceOrientation final : public ExtensionObject {
public:
    const ExtensionClass& Class() const override { return kDeviceOrientationClass; }
};

const ExtensionMethod kReviewMethods[] = {
    {"MobileReview_Show", "", 'v',
     [](ExtensionObject*, const ExtensionValue*) {
         LogConsole.Output("MobileReview: review requested (no store on this system)\n");
         return ExtensionValue();
     }},
};

// Both requests leave the allowed orientations as they are.
const ExtensionMethod kOrientationMethods[] = {
    {"DeviceOrientationLandscape", "", 'v',
     [](ExtensionObject*, const ExtensionValue*) {
         LogConsole.Output("DeviceOrientation: landscape requested\n");
         return ExtensionValue();
     }},
    {"DeviceOrientationPortrait", "", 'v',
     [](ExtensionObject*, const ExtensionValue*) {
         LogConsole.Output("DeviceOrientation: portrait requested\n");
         return ExtensionValue();
     }},
};

}  // namespace

uint32_t DeviceOrientationAppDelegate_SupportedOrientations(int32_t idiom) { return idiom == 0 ? 2u : 24u; }

const ExtensionClass kMobileReviewClass = {"MobileReview", nullptr, kReviewMethods, 1,
                                           []() -> ExtensionObject* { return new MobileReview(); }};
const ExtensionClass kDeviceOrientationClass = {"DeviceOrientation", nullptr, kOrientationMethods, 2,
                                                []() -> ExtensionObject* { return new DeviceOrientation(); }};
