// Paint functions of the interface sprites (Art_Interface.def): each draws
// frame `frame` into a transparent image of its sprite's size. The title,
// splash and promotion art is declared in Art_Title.h.
#pragma once
#include "Pack_Image.h"
#include "art/Art_Title.h"

#include <cstdint>

namespace art {

// On-screen controls (Art_InterfaceButtons.cpp).
void PaintButtonLeft(Pack::Image& image, int32_t frame);
void PaintButtonLeftDown(Pack::Image& image, int32_t frame);
void PaintButtonRight(Pack::Image& image, int32_t frame);
void PaintButtonRightDown(Pack::Image& image, int32_t frame);
void PaintButtonJump(Pack::Image& image, int32_t frame);
void PaintButtonJumpDown(Pack::Image& image, int32_t frame);
void PaintButtonPause(Pack::Image& image, int32_t frame);
void PaintButtonPauseDown(Pack::Image& image, int32_t frame);
void PaintHighlightArrows(Pack::Image& image, int32_t frame);
void PaintHighlightJump(Pack::Image& image, int32_t frame);
void PaintGamepadButtons(Pack::Image& image, int32_t frame);

// Widgets: arrows, checkboxes, meters, markers (Art_InterfaceWidgets.cpp).
void PaintOptionArrow(Pack::Image& image, int32_t frame);
void PaintNavArrow(Pack::Image& image, int32_t frame);
void PaintPageArrow(Pack::Image& image, int32_t frame);
void PaintCheckboxEmpty(Pack::Image& image, int32_t frame);
void PaintCheckboxTicked(Pack::Image& image, int32_t frame);
void PaintMeterBar(Pack::Image& image, int32_t frame);
void PaintMeterKnob(Pack::Image& image, int32_t frame);
void PaintRepeatGauge(Pack::Image& image, int32_t frame);
void PaintPixel(Pack::Image& image, int32_t frame);
void PaintSpikeStrip(Pack::Image& image, int32_t frame);
void PaintUnlockIndicator(Pack::Image& image, int32_t frame);
void PaintLoadingDot(Pack::Image& image, int32_t frame);
void PaintCloudErrorIcon(Pack::Image& image, int32_t frame);
void PaintAdCloseButton(Pack::Image& image, int32_t frame);
void PaintTick(Pack::Image& image, int32_t frame);
void PaintWaypoint(Pack::Image& image, int32_t frame);

// The play screen's bars, digits, panel and game-over pieces
// (Art_InterfaceHud.cpp).
void PaintTimerFrame(Pack::Image& image, int32_t frame);
void PaintTimerFill(Pack::Image& image, int32_t frame);
void PaintTimerDigits(Pack::Image& image, int32_t frame);
void PaintHypeMeterFrame(Pack::Image& image, int32_t frame);
void PaintHypeMeterFill(Pack::Image& image, int32_t frame);
void PaintPanelShape(Pack::Image& image, int32_t frame);
void PaintPanelBorder(Pack::Image& image, int32_t frame);
void PaintPanelBacking(Pack::Image& image, int32_t frame);
void PaintEmblemPhantom(Pack::Image& image, int32_t frame);
void PaintDecorationSaw(Pack::Image& image, int32_t frame);
void PaintRankBoard(Pack::Image& image, int32_t frame);
void PaintRankMarker(Pack::Image& image, int32_t frame);

}  // namespace art
