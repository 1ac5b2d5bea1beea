/*
 * Runs the header pass, then the chunk pass if that succeeded, and copies the loader's message or
 * a fallback to the caller.
 */
#include "Pack_Check.h"

#include "Runner/Runner_Form.h"

namespace Pack {

bool CheckGameFile(uint8_t* image, uint32_t size, std::string* error) {
    bool ok = LoadGameHeader(image, size);
    if (ok) ok = LoadGameChunks(image, size);
    if (!ok && error != nullptr) {
        const char* message = GameFile_GetError();
        *error = message != nullptr ? message : "the game file could not be loaded";
    }
    return ok;
}

}  // namespace Pack
