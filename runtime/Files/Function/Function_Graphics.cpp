// The drawing file's registrar: every drawing, colour, read-back, texture,
// sprite, text, surface, display and window built-in in its fixed order.
#include "Function/Function_GraphicsBuiltins.h"
#include "Function/Function_GraphicsSkeleton.h"
#include "Function/Function_Surface.h"
#include "Function/Function_GraphicsText.h"

#include "Code/Code_Function.h"
#include "DebugOverlay/DebugOverlay_DebugViews.h"
#include "Function/Function_GraphicsDisplay.h"
#include "Run/Run_Registrars.h"

// Makes the drawing area callable by name, binding each name string to a C++ handler and an
// argument count. Nothing is drawn here: the handlers do their work later, when a built-in is
// called. Control runs straight down without a branch, so source order is registration order. Two
// groups come from calls instead of lines of their own: the display names at the start and the
// vector anti-aliasing names just before the debug views. Names that differ only in color and
// colour share one handler, and -1 stands where a name has no fixed argument count.
void Graphics_RegisterFunctions() {
    // Display and window
    Display_RegisterBuiltins();

    // Screen capture and pixel read-back
    RegisterBuiltinFunction("screen_save", F_ScreenSave, 1);
    // The partial form takes 1 + 4 = 5 arguments: the file name that screen_save also takes, then
    // the left, top, width and height of the region.
    RegisterBuiltinFunction("screen_save_part", F_ScreenSavePart, 5);
    // Only x and y are passed, so the pixel comes from whatever target is current.
    // surface_getpixel further down takes 3 arguments because it names its surface first.
    RegisterBuiltinFunction("draw_getpixel", F_DrawGetpixel, 2);
    RegisterBuiltinFunction("draw_getpixel_ext", F_DrawGetpixelExt, 2);

    // Draw colour and alpha
    RegisterBuiltinFunction("draw_set_color", F_DrawSetColour, 1);
    // Both spellings lead to one handler, so they act on the same setting. A new colour built-in
    // needs a line for each spelling; with one left out, scripts that use the other spelling would
    // not find the name.
    RegisterBuiltinFunction("draw_set_colour", F_DrawSetColour, 1);
    RegisterBuiltinFunction("draw_set_alpha", F_DrawSetAlpha, 1);
    // The getters take no arguments and read the state that the setters above change, which lets a
    // script save the colour and alpha, draw, and put them back.
    RegisterBuiltinFunction("draw_get_color", F_DrawGetColour, 0);
    RegisterBuiltinFunction("draw_get_colour", F_DrawGetColour, 0);
    RegisterBuiltinFunction("draw_get_alpha", F_DrawGetAlpha, 0);

    // Colours
    RegisterBuiltinFunction("make_color_rgb", F_MakeColourRgb, 3);
    // Colours are packed with red in the lowest byte. By the formula of make_colour_rgb_Direct,
    // (255, 128, 0) gives 255 + 128 * 256 + 0 = 33023. That formula does not mask, so a red of 300
    // spills over: 300 = 256 + 44 reads back as red 44 and green 1.
    RegisterBuiltinFunction("make_colour_rgb", F_MakeColourRgb, 3);
    RegisterBuiltinFunction("make_color_hsv", F_MakeColourHsv, 3);
    RegisterBuiltinFunction("make_colour_hsv", F_MakeColourHsv, 3);
    // The channel getters undo the packing. For 33023, bits 0-7 hold 255, bits 8-15 hold 128 and
    // bits 16-23 hold 0, which are the red, green and blue it was made from.
    RegisterBuiltinFunction("color_get_red", F_ColourGetRed, 1);
    RegisterBuiltinFunction("colour_get_red", F_ColourGetRed, 1);
    RegisterBuiltinFunction("color_get_green", F_ColourGetGreen, 1);
    RegisterBuiltinFunction("colour_get_green", F_ColourGetGreen, 1);
    RegisterBuiltinFunction("color_get_blue", F_ColourGetBlue, 1);
    RegisterBuiltinFunction("colour_get_blue", F_ColourGetBlue, 1);
    RegisterBuiltinFunction("color_get_hue", F_ColourGetHue, 1);
    RegisterBuiltinFunction("colour_get_hue", F_ColourGetHue, 1);
    RegisterBuiltinFunction("color_get_saturation", F_ColourGetSaturation, 1);
    RegisterBuiltinFunction("colour_get_saturation", F_ColourGetSaturation, 1);
    RegisterBuiltinFunction("color_get_value", F_ColourGetValue, 1);
    RegisterBuiltinFunction("colour_get_value", F_ColourGetValue, 1);
    // Three arguments: the two colours and the amount that places the result between them.
    RegisterBuiltinFunction("merge_color", F_MergeColour, 3);
    RegisterBuiltinFunction("merge_colour", F_MergeColour, 3);

    // Clears, shapes, circle precision and user primitives
    RegisterBuiltinFunction("draw_clear", F_DrawClear, 1);
    RegisterBuiltinFunction("draw_clear_alpha", F_DrawClearAlpha, 2);
    RegisterBuiltinFunction("draw_point", F_DrawPoint, 2);
    RegisterBuiltinFunction("draw_line", F_DrawLine, 4);
    // The count is that of draw_line plus the width: 4 + 1 = 5.
    RegisterBuiltinFunction("draw_line_width", F_DrawLineWidth, 5);
    // Outline shapes end in a flag that chooses between outline and fill, so a rectangle has 4
    // coordinates + 1 = 5 arguments, a triangle 6 + 1 = 7, and a circle x, y, radius + 1 = 4.
    RegisterBuiltinFunction("draw_rectangle", F_DrawRectangle, 5);
    RegisterBuiltinFunction("draw_roundrect", F_DrawRoundrect, 5);
    RegisterBuiltinFunction("draw_roundrect_ext", F_DrawRoundrectExt, 5);
    RegisterBuiltinFunction("draw_triangle", F_DrawTriangle, 7);
    RegisterBuiltinFunction("draw_circle", F_DrawCircle, 4);
    RegisterBuiltinFunction("draw_ellipse", F_DrawEllipse, 5);
    RegisterBuiltinFunction("draw_arrow", F_DrawArrow, 5);
    RegisterBuiltinFunction("draw_button", F_DrawButton, 5);
    // The longest list among the shapes: 4 corner coordinates, the amount, 3 colours, the fill
    // direction and 2 flags for the back and the border, 11 in all.
    RegisterBuiltinFunction("draw_healthbar", F_DrawHealthbar, 11);
    RegisterBuiltinFunction("draw_path", F_DrawPath, 4);
    RegisterBuiltinFunction("draw_point_color", F_DrawPointColour, 3);
    RegisterBuiltinFunction("draw_point_colour", F_DrawPointColour, 3);
    RegisterBuiltinFunction("draw_line_color", F_DrawLineColour, 6);
    RegisterBuiltinFunction("draw_line_colour", F_DrawLineColour, 6);
    RegisterBuiltinFunction("draw_line_width_color", F_DrawLineWidthColour, 7);
    RegisterBuiltinFunction("draw_line_width_colour", F_DrawLineWidthColour, 7);
    // One colour for each corner, placed between the coordinates and the outline flag: 4 + 4 + 1 =
    // 9. The triangle below follows the same pattern with three corners: 6 + 3 + 1 = 10.
    RegisterBuiltinFunction("draw_rectangle_color", F_DrawRectangleColour, 9);
    RegisterBuiltinFunction("draw_rectangle_colour", F_DrawRectangleColour, 9);
    RegisterBuiltinFunction("draw_roundrect_color", F_DrawRoundrectColour, 7);
    RegisterBuiltinFunction("draw_roundrect_colour", F_DrawRoundrectColour, 7);
    RegisterBuiltinFunction("draw_roundrect_color_ext", F_DrawRoundrectColourExt, 7);
    RegisterBuiltinFunction("draw_roundrect_colour_ext", F_DrawRoundrectColourExt, 7);
    RegisterBuiltinFunction("draw_triangle_color", F_DrawTriangleColour, 10);
    RegisterBuiltinFunction("draw_triangle_colour", F_DrawTriangleColour, 10);
    // Round shapes take two colours, centre and edge, whatever their size: the circle has 3 + 2 +
    // 1 = 6 arguments and the ellipse 4 + 2 + 1 = 7.
    RegisterBuiltinFunction("draw_circle_color", F_DrawCircleColour, 6);
    RegisterBuiltinFunction("draw_circle_colour", F_DrawCircleColour, 6);
    RegisterBuiltinFunction("draw_ellipse_color", F_DrawEllipseColour, 7);
    RegisterBuiltinFunction("draw_ellipse_colour", F_DrawEllipseColour, 7);
    RegisterBuiltinFunction("draw_get_circle_precision", F_DrawGetCirclePrecision, 0);
    RegisterBuiltinFunction("draw_set_circle_precision", F_DrawSetCirclePrecision, 1);
    // A primitive is built over several calls: a begin with the primitive kind, one vertex call
    // for each point, then draw_primitive_end. The textured begin adds the texture as its second
    // argument.
    RegisterBuiltinFunction("draw_primitive_begin", F_DrawPrimitiveBegin, 1);
    RegisterBuiltinFunction("draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2);
    RegisterBuiltinFunction("draw_primitive_end", F_DrawPrimitiveEnd, 0);
    RegisterBuiltinFunction("draw_vertex", F_DrawVertex, 2);
    // Vertex forms grow in steps of two: x and y make 2, colour and alpha bring it to 4, texture
    // coordinates alone also bring it to 4, and both together make 6. Equal counts do not mean
    // equal arguments, so draw_vertex_color and draw_vertex_texture cannot swap handlers.
    RegisterBuiltinFunction("draw_vertex_color", F_DrawVertexColour, 4);
    RegisterBuiltinFunction("draw_vertex_colour", F_DrawVertexColour, 4);
    RegisterBuiltinFunction("draw_vertex_texture", F_DrawVertexTexture, 4);
    RegisterBuiltinFunction("draw_vertex_texture_color", F_DrawVertexTextureColour, 6);
    RegisterBuiltinFunction("draw_vertex_texture_colour", F_DrawVertexTextureColour, 6);

    // Sprite information
    RegisterBuiltinFunction("sprite_get_uvs", F_SpriteGetUVs, 2);

    // Fonts
    RegisterBuiltinFunction("font_get_uvs", F_FontGetUVs, 2);
    RegisterBuiltinFunction("font_get_info", F_FontGetInfo, 1);
    RegisterBuiltinFunction("font_cache_glyph", F_FontCacheGlyph, 2);

    // Sprite information
    RegisterBuiltinFunction("sprite_get_texture", F_SpriteGetTexture, 2);
    // Sprite and font names alternate here: sprite_get_uvs, three font names, two sprite names,
    // then fonts again. Gathering them by subject would change the registration order, which has
    // to stay fixed.
    RegisterBuiltinFunction("sprite_get_info", F_SpriteGetInfo, 1);

    // Fonts
    RegisterBuiltinFunction("font_get_texture", F_FontGetTexture, 1);
    RegisterBuiltinFunction("font_enable_sdf", F_FontEnableSDF, 2);
    RegisterBuiltinFunction("font_get_sdf_enabled", F_FontGetSDFEnabled, 1);
    RegisterBuiltinFunction("font_sdf_spread", F_FontSDFSpread, 2);
    RegisterBuiltinFunction("font_get_sdf_spread", F_FontGetSDFSpread, 1);
    RegisterBuiltinFunction("font_enable_effects", F_FontEnableEffects, 2);

    // Texture information
    RegisterBuiltinFunction("texture_get_width", F_TextureGetWidth, 1);
    // The argument is a texture handle, such as sprite_get_texture, font_get_texture or
    // surface_get_texture returns, not the index of a sprite or font.
    RegisterBuiltinFunction("texture_get_height", F_TextureGetHeight, 1);
    RegisterBuiltinFunction("texture_preload", F_TexturePreload, 1);
    RegisterBuiltinFunction("texture_set_priority", F_TextureSetPriority, 2);
    RegisterBuiltinFunction("texture_global_scale", F_TextureGlobalScale, 1);
    RegisterBuiltinFunction("texture_get_uvs", F_TextureGetUvs, 1);

    // Text
    RegisterBuiltinFunction("draw_get_font", F_DrawGetFont, 0);
    RegisterBuiltinFunction("draw_set_font", F_DrawSetFont, 1);
    RegisterBuiltinFunction("draw_get_halign", F_DrawGetHAlign, 0);
    RegisterBuiltinFunction("draw_set_halign", F_DrawSetHAlign, 1);
    RegisterBuiltinFunction("draw_get_valign", F_DrawGetVAlign, 0);
    RegisterBuiltinFunction("draw_set_valign", F_DrawSetVAlign, 1);
    RegisterBuiltinFunction("string_width", F_StringWidth, 1);
    RegisterBuiltinFunction("string_height", F_StringHeight, 1);
    // The two extra arguments are the line separation and the wrapping width. draw_text_ext adds
    // the same pair to draw_text, 3 + 2 = 5, so text is measured as it will be drawn only when
    // both calls get the same values.
    RegisterBuiltinFunction("string_width_ext", F_StringWidthExt, 3);
    RegisterBuiltinFunction("string_height_ext", F_StringHeightExt, 3);
    RegisterBuiltinFunction("draw_text", F_DrawText, 3);
    RegisterBuiltinFunction("draw_text_ext", F_DrawTextExt, 5);
    RegisterBuiltinFunction("draw_text_transformed", F_DrawTextTransformed, 6);
    RegisterBuiltinFunction("draw_text_ext_transformed", F_DrawTextExtTransformed, 8);
    // Each coloured text form adds four corner colours and an alpha to its plain form: 3 + 5 = 8
    // here, 6 + 5 = 11 for transformed, 5 + 5 = 10 for ext and 8 + 5 = 13 for ext_transformed.
    // Changing the count of a plain form means changing its coloured form too.
    RegisterBuiltinFunction("draw_text_color", F_DrawTextColour, 8);
    RegisterBuiltinFunction("draw_text_colour", F_DrawTextColour, 8);
    RegisterBuiltinFunction("draw_text_transformed_color", F_DrawTextTransformedColour, 11);
    RegisterBuiltinFunction("draw_text_transformed_colour", F_DrawTextTransformedColour, 11);
    RegisterBuiltinFunction("draw_text_ext_color", F_DrawTextExtColour, 10);
    RegisterBuiltinFunction("draw_text_ext_colour", F_DrawTextExtColour, 10);
    RegisterBuiltinFunction("draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13);
    RegisterBuiltinFunction("draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13);

    // Sprite drawing
    RegisterBuiltinFunction("draw_self", F_DrawSelf, 0);
    // draw_self above needs no arguments because the calling instance reaches the handler through
    // self. From here on the names take the sprite and subimage first.
    RegisterBuiltinFunction("draw_sprite", F_DrawSprite, 4);
    RegisterBuiltinFunction("draw_sprite_ext", F_DrawSpriteExt, 9);
    // Sprite and subimage, four corner points of two coordinates each, and alpha: 2 + 8 + 1 = 11.
    RegisterBuiltinFunction("draw_sprite_pos", F_DrawSpritePos, 11);
    RegisterBuiltinFunction("draw_sprite_stretched", F_DrawSpriteStretched, 6);
    RegisterBuiltinFunction("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8);
    RegisterBuiltinFunction("draw_sprite_part", F_DrawSpritePart, 8);
    RegisterBuiltinFunction("draw_sprite_part_ext", F_DrawSpritePartExt, 12);
    // Sprite and subimage 2, source region 4, position 2, scales 2, angle 1, corner colours 4 and
    // alpha 1 make 16.
    RegisterBuiltinFunction("draw_sprite_general", F_DrawSpriteGeneral, 16);
    RegisterBuiltinFunction("draw_sprite_tiled", F_DrawSpriteTiled, 4);
    RegisterBuiltinFunction("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8);

    // Corner ids
    RegisterBuiltinFunction("shader_enable_corner_id", F_ShaderEnableCornerId, 1);

    // Surfaces
    RegisterBuiltinFunction("surface_create", F_SurfaceCreate, -1);
    // Here the format is required, after width and height. surface_create above is registered with
    // -1 because its format may be left out.
    RegisterBuiltinFunction("surface_create_ext", F_SurfaceCreateExt, 3);
    RegisterBuiltinFunction("surface_format_is_supported", F_SurfaceFormatIsSupported, 1);
    RegisterBuiltinFunction("surface_get_format", F_SurfaceGetFormat, 1);
    RegisterBuiltinFunction("surface_resize", F_SurfaceResize, 3);
    RegisterBuiltinFunction("surface_free", F_SurfaceFree, 1);
    // Surface contents live in video memory and can be lost while a script still holds the id, so
    // scripts ask this before they use a stored surface.
    RegisterBuiltinFunction("surface_exists", F_SurfaceExists, 1);
    RegisterBuiltinFunction("surface_get_width", F_SurfaceGetWidth, 1);
    RegisterBuiltinFunction("surface_get_height", F_SurfaceGetHeight, 1);
    RegisterBuiltinFunction("surface_get_texture", F_SurfaceGetTexture, 1);
    RegisterBuiltinFunction("surface_get_target", F_SurfaceGetTarget, 0);
    // Setting and resetting belong in pairs. surface_reset_target takes no argument because it
    // goes back to the target that was in force before, so a set without its reset leaves later
    // drawing on the surface.
    RegisterBuiltinFunction("surface_set_target", F_SurfaceSetTarget, 1);
    RegisterBuiltinFunction("surface_get_target_ext", F_SurfaceGetTargetExt, 1);
    RegisterBuiltinFunction("surface_set_target_ext", F_SurfaceSetTargetExt, 2);
    RegisterBuiltinFunction("surface_reset_target", F_SurfaceResetTarget, 0);
    RegisterBuiltinFunction("surface_depth_disable", F_SurfaceDepthDisable, 1);
    RegisterBuiltinFunction("surface_get_depth_disable", F_SurfaceGetDepthDisable, 0);
    // The surface forms mirror the sprite forms with one argument fewer, since a surface has no
    // subimage: 3 against 4 here, 8 against 9 for ext, 11 against 12 for part_ext and 15 against
    // 16 for general.
    RegisterBuiltinFunction("draw_surface", F_DrawSurface, 3);
    RegisterBuiltinFunction("draw_surface_ext", F_DrawSurfaceExt, 8);
    RegisterBuiltinFunction("draw_surface_stretched", F_DrawSurfaceStretched, 5);
    RegisterBuiltinFunction("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7);
    RegisterBuiltinFunction("draw_surface_part", F_DrawSurfacePart, 7);
    RegisterBuiltinFunction("draw_surface_part_ext", F_DrawSurfacePartExt, 11);
    RegisterBuiltinFunction("draw_surface_general", F_DrawSurfaceGeneral, 15);
    RegisterBuiltinFunction("draw_surface_tiled", F_DrawSurfaceTiled, 3);
    RegisterBuiltinFunction("draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7);
    RegisterBuiltinFunction("surface_save", F_SurfaceSave, 2);
    RegisterBuiltinFunction("surface_save_part", F_SurfaceSavePart, 6);
    RegisterBuiltinFunction("surface_getpixel", F_SurfaceGetPixel, 3);
    RegisterBuiltinFunction("surface_getpixel_ext", F_SurfaceGetPixelExt, 3);
    RegisterBuiltinFunction("surface_copy", F_SurfaceCopy, 4);
    // Four more arguments than surface_copy, for the source region: 4 + 4 = 8. surface_save_part
    // grows in the same way, from 2 to 6.
    RegisterBuiltinFunction("surface_copy_part", F_SurfaceCopyPart, 8);

    // Skeletons
    RegisterBuiltinFunction("skeleton_animation_set", F_SkeletonAnimationSet, 1);
    RegisterBuiltinFunction("skeleton_animation_get", F_SkeletonAnimationGet, 0);
    RegisterBuiltinFunction("skeleton_animation_mix", F_SkeletonAnimationMix, 3);
    RegisterBuiltinFunction("skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2);
    // This name shares its handler with skeleton_animation_get, which is registered with 0
    // arguments. The handler is not told the name it was called by, so argc is the only one of its
    // parameters that tells the two calls apart.
    RegisterBuiltinFunction("skeleton_animation_get_ext", F_SkeletonAnimationGet, 1);
    RegisterBuiltinFunction("skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1);
    RegisterBuiltinFunction("skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1);
    RegisterBuiltinFunction("skeleton_animation_clear", F_SkeletonAnimationClear, 1);
    RegisterBuiltinFunction("skeleton_skin_set", F_SkeletonSkinSet, 2);
    RegisterBuiltinFunction("skeleton_skin_get", F_SkeletonSkinGet, 2);
    RegisterBuiltinFunction("skeleton_skin_create", F_SkeletonSkinCreate, 2);
    RegisterBuiltinFunction("skeleton_attachment_set", F_SkeletonAttachmentSet, 2);
    RegisterBuiltinFunction("skeleton_attachment_get", F_SkeletonAttachmentGet, 2);
    RegisterBuiltinFunction("skeleton_attachment_create", F_SkeletonAttachmentCreate, 8);
    // Colour and alpha add two to the plain form, 8 + 2 = 10, and the replace group below repeats
    // the pattern. In the skeleton names the colour spelling is registered ahead of color, the
    // reverse of the drawing names above.
    RegisterBuiltinFunction("skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10);
    RegisterBuiltinFunction("skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10);
    RegisterBuiltinFunction("skeleton_attachment_replace", F_SkeletonAttachmentReplace, 8);
    RegisterBuiltinFunction("skeleton_attachment_replace_colour", F_SkeletonAttachmentReplaceColour, 10);
    RegisterBuiltinFunction("skeleton_attachment_replace_color", F_SkeletonAttachmentReplaceColour, 10);
    RegisterBuiltinFunction("skeleton_attachment_destroy", F_SkeletonAttachmentDestroy, 1);
    RegisterBuiltinFunction("skeleton_attachment_exists", F_SkeletonAttachmentExists, 1);
    RegisterBuiltinFunction("skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1);
    RegisterBuiltinFunction("skeleton_bone_data_get", F_SkeletonBoneDataGet, 2);
    RegisterBuiltinFunction("skeleton_bone_data_set", F_SkeletonBoneDataSet, 2);
    RegisterBuiltinFunction("skeleton_bone_state_get", F_SkeletonBoneStateGet, 2);
    RegisterBuiltinFunction("skeleton_bone_state_set", F_SkeletonBoneStateSet, 2);
    RegisterBuiltinFunction("draw_skeleton", F_DrawSkeleton, 11);
    // The count equals that of draw_skeleton, so a mix-up of the two handlers would not show in
    // the numbers.
    RegisterBuiltinFunction("draw_skeleton_time", F_DrawSkeletonTime, 11);
    RegisterBuiltinFunction("draw_skeleton_instance", F_DrawSkeletonInstance, 4);
    RegisterBuiltinFunction("draw_skeleton_collision", F_DrawSkeletonCollision, 9);
    RegisterBuiltinFunction("draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes, 1);
    RegisterBuiltinFunction("draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes, 0);
    RegisterBuiltinFunction("skeleton_animation_list", F_SkeletonAnimationList, 2);
    RegisterBuiltinFunction("skeleton_skin_list", F_SkeletonSkinList, 2);
    RegisterBuiltinFunction("skeleton_bone_list", F_SkeletonBoneList, 2);
    RegisterBuiltinFunction("skeleton_slot_list", F_SkeletonSlotList, 2);
    RegisterBuiltinFunction("skeleton_slot_data", F_SkeletonSlotData, 2);
    RegisterBuiltinFunction("skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1);
    RegisterBuiltinFunction("skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3);
    RegisterBuiltinFunction("skeleton_slot_color_set", F_SkeletonSlotColourSet, 3);
    RegisterBuiltinFunction("skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1);
    RegisterBuiltinFunction("skeleton_slot_color_get", F_SkeletonSlotColourGet, 1);
    RegisterBuiltinFunction("skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1);
    RegisterBuiltinFunction("skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1);
    // Setters take one argument more than their getters: the track comes first in both, then the
    // new value. The position pair below has the same 1 and 2.
    RegisterBuiltinFunction("skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2);
    RegisterBuiltinFunction("skeleton_animation_is_looping", F_SkeletonAnimationIsLooping, 1);
    RegisterBuiltinFunction("skeleton_animation_is_finished", F_SkeletonAnimationIsFinished, 1);
    RegisterBuiltinFunction("skeleton_animation_get_position", F_SkeletonAnimationGetPosition, 1);
    RegisterBuiltinFunction("skeleton_animation_set_position", F_SkeletonAnimationSetPosition, 2);
    RegisterBuiltinFunction("skeleton_animation_get_event_frames", F_SkeletonAnimationGetEventFrames, 2);
    RegisterBuiltinFunction("skeleton_get_minmax", F_SkeletonGetMinmax, 0);
    RegisterBuiltinFunction("skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0);
    RegisterBuiltinFunction("skeleton_get_bounds", F_SkeletonGetBounds, 1);
    RegisterBuiltinFunction("skeleton_find_slot", F_SkeletonFindSlot, 3);

    // Vector sprite anti-aliasing
    Display_RegisterVectorAABuiltins();

    // Debug views
    RegisterBuiltinFunction("ref_create", F_RefCreate, -1);
    RegisterBuiltinFunction("dbg_view", F_DbgView, -1);
    // Most debug controls have optional trailing arguments and are registered with -1, so their
    // handlers have to go by argc before they touch args.
    RegisterBuiltinFunction("dbg_section", F_DbgSection, -1);
    // A control that edits a variable works through a reference, which ref_create makes. A plain
    // number would only be a copy, with nothing to write back to.
    RegisterBuiltinFunction("dbg_slider", F_DbgSlider, -1);
    RegisterBuiltinFunction("dbg_drop_down", F_DbgDropDown, -1);
    RegisterBuiltinFunction("dbg_watch", F_DbgWatch, -1);
    RegisterBuiltinFunction("dbg_same_line", F_DbgSameLine, 0);
    RegisterBuiltinFunction("dbg_button", F_DbgButton, -1);
    RegisterBuiltinFunction("dbg_text_input", F_DbgTextInput, -1);
    RegisterBuiltinFunction("dbg_checkbox", F_DbgCheckbox, -1);
    RegisterBuiltinFunction("dbg_colour", F_DbgColour, -1);
    RegisterBuiltinFunction("dbg_color", F_DbgColour, -1);
    RegisterBuiltinFunction("dbg_text", F_DbgText, 1);
    RegisterBuiltinFunction("dbg_sprite", F_DbgSprite, -1);
    // The views and sections are separate kinds of handle, each with its own delete and exists
    // pair that takes the handle as its single argument.
    RegisterBuiltinFunction("dbg_view_delete", F_DbgViewDelete, 1);
    RegisterBuiltinFunction("dbg_view_exists", F_DbgViewExists, 1);
    RegisterBuiltinFunction("dbg_section_delete", F_DbgSectionDelete, 1);
    RegisterBuiltinFunction("dbg_section_exists", F_DbgSectionExists, 1);
    RegisterBuiltinFunction("dbg_slider_int", F_DbgSliderInt, -1);
    RegisterBuiltinFunction("dbg_add_font_glyphs", F_DbgAddFontGlyphs, -1);
    RegisterBuiltinFunction("is_mouse_over_debug_overlay", F_IsMouseOverDebugOverlay, -1);
    RegisterBuiltinFunction("is_keyboard_used_debug_overlay", F_IsKeyboardUsedDebugOverlay, -1);
}
