// The extension calling bridge: one object of each extension class the
// options name, and calls of extension functions turned into calls of the
// first matching method of the named class.
#pragma once
#include <cstdint>

// One call of an extension function, as the runtime hands it over.
struct ExtensionCall {
    const char* className;
    const char* functionName;  // a method matches when its name begins with it
    int32_t id;
    int32_t argc;
    const char* const* texts;  // argc entries, null where none
    const double* numbers;     // argc entries
    const int32_t* kinds;      // declared kinds: 1 text, else number
    double* numberResult;      // preset to 0
    const char** textResult;   // preset to null; readable until the caller copies it
};

// Calls the method; a missing list, class or method logs a line and leaves
// the results as they were.
void Extension_InvokeMethod(const ExtensionCall& call);

// Creates the extension objects named by "QBNumExtensionClasses" and
// "QBExtensionClass%d" (replacing an earlier list) and sends each its
// start-up messages.
void SetupExtensions();
