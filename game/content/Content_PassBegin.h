// One pass over the content source reads only the kinds it defines an entry
// macro for: include this after defining them, then the .def files, then
// Content_PassEnd.h. Every other kind's entries expand to nothing. (No
// include guard: each pass includes it again.)
#ifndef ZK_OBJECT
#define ZK_OBJECT(...)
#endif
#ifndef ZK_SPRITE
#define ZK_SPRITE(...)
#endif
#ifndef ZK_SOUND
#define ZK_SOUND(...)
#endif
#ifndef ZK_AUDIO_GROUP
#define ZK_AUDIO_GROUP(...)
#endif
#ifndef ZK_FONT
#define ZK_FONT(...)
#endif
#ifndef ZK_TILESET
#define ZK_TILESET(...)
#endif
#ifndef ZK_PATH
#define ZK_PATH(...)
#endif
#ifndef ZK_SHADER
#define ZK_SHADER(...)
#endif
#ifndef ZK_ROOM
#define ZK_ROOM(...)
#endif
#ifndef ZK_CURVE
#define ZK_CURVE(...)
#endif
#ifndef ZK_ROOM_ORDER
#define ZK_ROOM_ORDER(...)
#endif
#ifndef ZK_TEXTS
#define ZK_TEXTS(...)
#endif
#ifndef ZK_EXTENSION
#define ZK_EXTENSION(...)
#endif
