// The objects of a writer-made game loaded into the runtime for a benchmark:
// the data file is written into `image` (which the loader keeps pointing
// into, so it must outlive the run), its header read, its object chunk
// loaded and the object lists built. Any failure aborts.
#pragma once
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Base/Runner_FormLayout.h"
#include "Runner/Runner_Form.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void Bench_LoadObjects(const Pack::Game& game, std::vector<uint8_t>* image) {
    std::string error;
    if (!Pack::WriteGameFile(game, image, &error) ||
        !LoadGameHeader(image->data(), static_cast<uint32_t>(image->size())))
        std::abort();
    for (uint32_t at = 8;;) {
        uint32_t tag, size;
        std::memcpy(&tag, &(*image)[at], 4);
        std::memcpy(&size, &(*image)[at + 4], 4);
        if (tag == FormLayout::Tag::OBJT) {
            Object_Init();
            if (!Object_Load(image->data() + at + 8, size, image->data())) std::abort();
            break;
        }
        at += 8 + size;
    }
    ObjectLists();
}
