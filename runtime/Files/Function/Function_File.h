// The file area's built-ins: text and binary files by id, files and
// directories, file search, file names, parameters and the environment, and
// the ini built-ins; File_InitFunctions registers them with the JSON, zip,
// CSV and HTTP rows.
#pragma once
#include <cstdint>

// Empties the file tables and registers every row of the file area in order.
void File_InitFunctions();
// The end of the game: every open binary file and written text file is
// closed (written back), the current ini flushed, buffer saves still pending
// performed; then the pending request list is emptied.
void File_CloseAll();
// The runner's parameters.
int32_t File_ParameterCount();
// A new copy (MemoryManager::Free) of the parameter, or null out of range.
void File_ParameterString(char** out, int32_t index);

// HTTP requests (Function_FileHttp.cpp): each answers the request's id, or
// -1 (no request, no event) for a URL that is not http:// or https:// or a
// file name the save area refuses. The answer arrives as an HTTP event
// (Other 62). A request's body is the text when given, else the buffer's
// used bytes (cut to a smaller "Content-Length" of the header map); an empty
// buffer receives the answer instead.
int32_t Http_GetDirect(const char* url);
int32_t Http_PostStringDirect(const char* url, const char* body);
int32_t Http_GetFileDirect(const char* url, const char* name);
int32_t Http_RequestDirect(const char* url, const char* method, int32_t headerMap, const char* textBody,
                           int32_t bufferIndex);
