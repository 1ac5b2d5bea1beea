// The contact sheets: every sprite of a content with each of its frames, for
// people to look over. A sprite is a cell labelled with its index and name
// (in a small pixel font of the sheets' own), its frames side by side over a
// checkerboard that shows transparency, enlarged by a whole factor, its
// origin marked by a cross. Cells flow in index order over sheets of a fixed
// width; a sheet that is full starts the next.
#pragma once
#include "Pack_Image.h"

#include <string>
#include <vector>

namespace Pack {

struct Content;

// The sheets of the content's sprites, in order.
std::vector<Image> ContactSheets(const Content& content);

// Writes them as folder/sprites-1.png, sprites-2.png, ... (making the folder
// and removing sheets of an earlier run past the last); false with a message
// naming the file that could not be written.
bool WriteContactSheets(const Content& content, const std::string& folder, std::string* error);

// Draws the text in the sheets' pixel font at (x, y), each font pixel a
// square of `scale`; the width it took.
int32_t DrawLabel(Image& image, int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t scale);

}  // namespace Pack
