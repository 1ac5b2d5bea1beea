// JSON text to values.
#pragma once

struct RValue;

// Parses the text into a new value in out.
void JSON_ParseText(RValue* out, const char* text);
