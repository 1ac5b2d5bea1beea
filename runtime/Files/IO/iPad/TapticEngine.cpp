// The haptics extension class. This machine has no haptic hardware: it
// reports no support (ZENTRIK_HAPTICS=N, a test setting, stands for the
// device's support level: 1 or 2 is answered as it is, anything else as 0),
// and the generators are kept and driven as the game asks, each request
// accepted and logged.
#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/ExtensionClasses.h"

#include "Base/Debug_Console.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A feedback generator that is only logged.
struct Generator {
    const char* kind;
    int32_t style;
};

class TapticEngine final : public ExtensionObject {
public:
    const ExtensionClass& Class() const override { return kTapticEngineClass; }

    std::unique_ptr<Generator> impact, selection, notification;
};

TapticEngine& Self(ExtensionObject* o) { return *static_cast<TapticEngine*>(o); }

// Prepare and fire act on whatever generator is held; none, nothing.
void Use(const std::unique_ptr<Generator>& generator, const char* what) {
    if (generator) LogConsole.Output("TapticEngine: %s %s (style %d)\n", generator->kind, what, generator->style);
}

ExtensionValue Nothing() { return ExtensionValue(); }

const ExtensionMethod kMethods[] = {
    {"TapticEngine_isSupported", "", 'i', [](ExtensionObject*, const ExtensionValue*) {
         return ExtensionValue::Int(TapticEngine_SupportLevel());
     }},
    {"TapticEngine_ImpactFeedbackGenerator_init:", "d", 'v',
     [](ExtensionObject* o, const ExtensionValue* a) {
         LogConsole.Output("TapticEngine_ImpactFeedbackGenerator_init\n");
         // The default style (medium) unless light, medium or heavy is asked for.
         const int32_t style = TapticEngine_ImpactStyle(a[0].d);
         Self(o).impact = std::make_unique<Generator>(Generator{"impact", style});
         return Nothing();
     }},
    {"TapticEngine_ImpactFeedbackGenerator_prepare", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         Use(Self(o).impact, "prepared");
         return Nothing();
     }},
    {"TapticEngine_ImpactFeedbackGenerator_impactOccurred", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         Use(Self(o).impact, "fired");
         return Nothing();
     }},
    {"TapticEngine_ImpactFeedbackGenerator_release", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         LogConsole.Output("TapticEngine_ImpactFeedbackGenerator_release\n");
         Self(o).impact.reset();
         return Nothing();
     }},
    {"TapticEngine_SelectionFeedbackGenerator_init", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         LogConsole.Output("TapticEngine_SelectionFeedbackGenerator_init\n");
         Self(o).selection = std::make_unique<Generator>(Generator{"selection", 0});
         return Nothing();
     }},
    {"TapticEngine_SelectionFeedbackGenerator_prepare", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         Use(Self(o).selection, "prepared");
         return Nothing();
     }},
    {"TapticEngine_SelectionFeedbackGenerator_selectionChanged", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         Use(Self(o).selection, "fired");
         return Nothing();
     }},
    {"TapticEngine_SelectionFeedbackGenerator_release", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         LogConsole.Output("TapticEngine_SelectionFeedbackGenerator_release\n");
         Self(o).selection.reset();
         return Nothing();
     }},
    {"TapticEngine_NotificationFeedbackGenerator_init", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         LogConsole.Output("TapticEngine_NotificationFeedbackGenerator_init\n");
         Self(o).notification = std::make_unique<Generator>(Generator{"notification", 0});
         return Nothing();
     }},
    {"TapticEngine_NotificationFeedbackGenerator_prepare", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         Use(Self(o).notification, "prepared");
         return Nothing();
     }},
    {"TapticEngine_NotificationFeedbackGenerator_notificationOccurred:", "d", 'v',
     [](ExtensionObject* o, const ExtensionValue* a) {
         // Success, warning or error; other values do nothing.
         const int32_t type = TapticEngine_NotificationType(a[0].d);
         if (type >= 0 && Self(o).notification) {
             static const char* const kNames[] = {"success", "warning", "error"};
             LogConsole.Output("TapticEngine: notification %s fired\n", kNames[type]);
         }
         return Nothing();
     }},
    {"TapticEngine_NotificationFeedbackGenerator_release", "", 'v',
     [](ExtensionObject* o, const ExtensionValue*) {
         LogConsole.Output("TapticEngine_NotificationFeedbackGenerator_release\n");
         Self(o).notification.reset();
         return Nothing();
     }},
};

}  // namespace

int32_t TapticEngine_SupportLevel() {
    // A device without haptic feedback, unless the test setting names a level.
    const char* setting = std::getenv("ZENTRIK_HAPTICS");
    if (setting == nullptr) return 0;
    char* end = nullptr;
    const long level = std::strtol(setting, &end, 10);
    // The device's level read as the query reads it: 2 and 1 as they are, anything else 0.
    const bool whole = end != setting && *end == '\0';
    return whole && (level == 1 || level == 2) ? static_cast<int32_t>(level) : 0;
}

int32_t TapticEngine_ImpactStyle(double style) {
    if (!(style > -1.0 && style < 3.0)) return 1;
    return static_cast<int32_t>(style);
}

int32_t TapticEngine_NotificationType(double type) {
    if (!(type > -1.0 && type < 3.0)) return -1;
    return static_cast<int32_t>(type);
}

int32_t TapticEngine_HeldImpactStyle(ExtensionObject* engine) {
    const auto& impact = Self(engine).impact;
    return impact ? impact->style : -1;
}

const ExtensionClass kTapticEngineClass = {"TapticEngine", nullptr, kMethods,
                                           static_cast<int32_t>(sizeof kMethods / sizeof kMethods[0]),
                                           []() -> ExtensionObject* { return new TapticEngine(); }};
