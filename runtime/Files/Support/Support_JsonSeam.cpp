// Stands in until JSON parsing exists: the value is the text itself.
#include "Support/Support_Json.h"

#include "Code/Code_Value.h"

void JSON_ParseText(RValue* out, const char* text) { RValue_InitString(out, text ? text : ""); }
