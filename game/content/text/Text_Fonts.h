// What the game's fonts hold: the face files they are rasterised from, the
// folder of the game's texts, and for each font the texts it draws (the
// columns, keys, literals of the code and bundle files whose characters it
// needs). Read by the content source's font entries (Fonts.def).
#pragma once
#include "Pack_Text.h"

#include <vector>

inline constexpr char kTextFolder[] = ZENTRIK_TEXT_DIR;
inline constexpr char kUnifontFile[] = "/usr/share/fonts/opentype/unifont/unifont.otf";
inline constexpr char kDejaVuMonoFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// fnt_main: the English column, the names of characters, saw blades,
// backgrounds and modes and the rank titles (the game-over screen's rank) in
// every locale, the code's literal texts, and the credits and testers files.
std::vector<Pack::FontText> Text_MainFont(const Pack::GameTexts& texts);
// fnt_vietnamese: locale 11's column.
std::vector<Pack::FontText> Text_VietnameseFont(const Pack::GameTexts& texts);
// fnt_international: the columns of locales 1 to 6 and 10.
std::vector<Pack::FontText> Text_InternationalFont(const Pack::GameTexts& texts);
// fnt_cjk: the columns of locales 7 to 9.
std::vector<Pack::FontText> Text_CjkFont(const Pack::GameTexts& texts);
// fnt_rank: the rank titles in every locale.
std::vector<Pack::FontText> Text_RankFont(const Pack::GameTexts& texts);
