// Ends a pass over the content source (see Content_PassBegin.h).
#undef ZK_OBJECT
#undef ZK_SPRITE
#undef ZK_SOUND
#undef ZK_AUDIO_GROUP
#undef ZK_FONT
#undef ZK_TILESET
#undef ZK_PATH
#undef ZK_SHADER
#undef ZK_ROOM
#undef ZK_CURVE
#undef ZK_ROOM_ORDER
#undef ZK_TEXTS
#undef ZK_EXTENSION
