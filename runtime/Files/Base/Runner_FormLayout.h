// The layout of the game data file: chunk tags, record sizes and field
// offsets. The loader and the packing tool both read their offsets from here,
// so the file the tool writes is the file the loader reads.
//
// All integers are little-endian. Offsets inside the file are unsigned 32-bit
// from the start of the file; 0 means none.
#pragma once
#include <cstdint>

namespace FormLayout {

// A tag is four ASCII characters with the first in the lowest byte.
constexpr uint32_t MakeTag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr uint32_t TagOf(const char (&text)[5]) { return MakeTag(text[0], text[1], text[2], text[3]); }

namespace Tag {
constexpr uint32_t FORM = TagOf("FORM");
constexpr uint32_t GEN8 = TagOf("GEN8");
constexpr uint32_t GEN7 = TagOf("GEN7");
constexpr uint32_t GENL = TagOf("GENL");
constexpr uint32_t OPTN = TagOf("OPTN");
constexpr uint32_t LANG = TagOf("LANG");
constexpr uint32_t EXTN = TagOf("EXTN");
constexpr uint32_t SOND = TagOf("SOND");
constexpr uint32_t AGRP = TagOf("AGRP");
constexpr uint32_t SPRT = TagOf("SPRT");
constexpr uint32_t BGND = TagOf("BGND");
constexpr uint32_t PATH = TagOf("PATH");
constexpr uint32_t SCPT = TagOf("SCPT");
constexpr uint32_t GLOB = TagOf("GLOB");
constexpr uint32_t SHDR = TagOf("SHDR");
constexpr uint32_t FONT = TagOf("FONT");
constexpr uint32_t TMLN = TagOf("TMLN");
constexpr uint32_t OBJT = TagOf("OBJT");
constexpr uint32_t FEAT = TagOf("FEAT");
constexpr uint32_t ACRV = TagOf("ACRV");
constexpr uint32_t SEQN = TagOf("SEQN");
constexpr uint32_t TAGS = TagOf("TAGS");
constexpr uint32_t ROOM = TagOf("ROOM");
constexpr uint32_t EMBI = TagOf("EMBI");
constexpr uint32_t TPAG = TagOf("TPAG");
constexpr uint32_t TGIN = TagOf("TGIN");
constexpr uint32_t CODE = TagOf("CODE");
constexpr uint32_t VARI = TagOf("VARI");
constexpr uint32_t FUNC = TagOf("FUNC");
constexpr uint32_t STRG = TagOf("STRG");
constexpr uint32_t TXTR = TagOf("TXTR");
constexpr uint32_t AUDO = TagOf("AUDO");
constexpr uint32_t PSEM = TagOf("PSEM");
constexpr uint32_t PSYS = TagOf("PSYS");
constexpr uint32_t FEDS = TagOf("FEDS");
constexpr uint32_t ZKEN = TagOf("ZKEN");
constexpr uint32_t NINE = TagOf("NINE");
constexpr uint32_t DAFL = TagOf("DAFL");
constexpr uint32_t STAT = TagOf("STAT");
constexpr uint32_t HELP = TagOf("HELP");
constexpr uint32_t RASP = TagOf("RASP");
constexpr uint32_t PSPS = TagOf("PSPS");
// Chunks of the debug information file.
constexpr uint32_t DBGI = TagOf("DBGI");
constexpr uint32_t INST = TagOf("INST");
}  // namespace Tag

// Container: tag "FORM", body size (= file size - 8), then the chunks back
// to back. Each chunk: tag, body size, body.
constexpr uint32_t kContainerHeaderSize = 8;
constexpr uint32_t kContainerBodySize = 4;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kChunkSizeField = 4;

// The layout of the variable, function and code chunks changed with
// version 15; the packing tool writes kCurrentVersion.
constexpr int32_t kNewCodeLayoutVersion = 15;
constexpr int32_t kCurrentVersion = 17;

// Header chunk (GEN8) body.
namespace Gen8 {
constexpr uint32_t DebuggerEvents = 0;  // u8
constexpr uint32_t Version = 1;         // u8
constexpr uint32_t FileName = 4;        // text offset
constexpr uint32_t ConfigName = 8;      // text offset
constexpr uint32_t LastInstanceId = 12;
constexpr uint32_t LastTileId = 16;
constexpr uint32_t GameId = 20;
constexpr uint32_t Guid = 24;
constexpr uint32_t GuidSize = 16;
constexpr uint32_t ProjectName = 40;  // text offset
constexpr uint32_t FixedSize = 44;    // every version has these fields
// Version 8 and later.
constexpr uint32_t WindowWidth = 60;
constexpr uint32_t WindowHeight = 64;
constexpr uint32_t DisplayFlags = 68;
constexpr uint32_t SkippedBlock = 72;  // 28 bytes
// Version 10 and later.
constexpr uint32_t DisplayName = 100;  // text offset
// Version 11 and later.
constexpr uint32_t Word104 = 104;  // 64-bit
// Version 12 and later.
constexpr uint32_t FeatureMask = 112;  // 64-bit
// Version 13 and 14 and later.
constexpr uint32_t Word120 = 120;
constexpr uint32_t Word124 = 124;
// Version 14 and later: the room order, then a skipped block, then the game speed.
constexpr uint32_t BlockAfterRoomOrder = 40;
constexpr uint32_t GameSpeedSize = 4;  // f32

constexpr int32_t kDefaultWindowWidth = 800;
constexpr int32_t kDefaultWindowHeight = 480;
constexpr uint32_t kDefaultDisplayFlags = 2;

// Offset of the room order's count word for a data-file version.
constexpr uint32_t RoomOrderOffset(int32_t version) {
    return version < 8 ? 44 : version < 10 ? 100 : version == 10 ? 104 : version == 11 ? 112 : version == 12 ? 120
                                                                                         : version == 13 ? 124
                                                                                                         : 128;
}
}  // namespace Gen8

// Code entry (CODE): offset list of entries.
namespace Code {
constexpr uint32_t Name = 0;    // text offset
constexpr uint32_t Length = 4;  // bytecode length in bytes
// Up to version 14 the bytecode follows at offset 8.
constexpr uint32_t OldBytecode = 8;
// Version 15 and later.
constexpr uint32_t Locals = 8;            // u16
constexpr uint32_t Arguments = 10;        // u16: low 13 bits the count, upper 3 flags
constexpr uint32_t BytecodeOffset = 12;   // i32, relative to this field's address
constexpr uint32_t ParentOffset = 16;     // offset inside the parent's bytecode; 0 for a top-level entry
constexpr uint32_t EntrySize = 20;
constexpr uint32_t ArgumentCountMask = 0x1FFF;
constexpr uint32_t ArgumentFlagShift = 13;
}  // namespace Code

// Bytecode instruction words: the opcode in bits 24 to 31, a data type in
// bits 16 to 19; bit 30 set means immediate bytes follow the word.
namespace Bytecode {
constexpr uint32_t ImmediateBit = 0x40000000u;
// Immediate bytes after a word with bit 30 set, by data type.
constexpr uint32_t ImmediateSize(uint32_t word) {
    const uint32_t type = (word >> 16) & 0xF;
    return type == 0 || type == 3 ? 8 : type <= 7 ? 4 : 0;
}
// Function references whose instruction's low half is this value get the
// id or-ed with FunctionRefFlag.
constexpr int16_t kFunctionRefMarker = -11;
constexpr uint32_t FunctionRefFlag = 0x5000000u;
// A patched variable reference keeps the top 5 bits of the argument word.
constexpr uint32_t VariableKeepMask = 0xF8000000u;
constexpr uint32_t VariableSlotMask = 0x07FFFFFFu;
}  // namespace Bytecode

// Variable chunk (VARI).
namespace Vari {
// Version 15 and later: a 12-byte header, then 20-byte entries.
constexpr uint32_t GlobalCount = 0;
constexpr uint32_t InstanceCount = 4;
constexpr uint32_t MaxLocals = 8;
constexpr uint32_t HeaderSize = 12;
constexpr uint32_t EntryName = 0;
constexpr uint32_t EntryInstanceKind = 4;
constexpr uint32_t EntryVariableId = 8;
constexpr uint32_t EntryOccurrences = 12;
constexpr uint32_t EntryFirstOccurrence = 16;
constexpr uint32_t EntrySize = 20;
// A body of this size or less holds no entry.
constexpr uint32_t kMinBodySize = 32;
// Up to version 14: 12-byte entries {name, occurrences, first occurrence}.
constexpr uint32_t OldEntryName = 0;
constexpr uint32_t OldEntryOccurrences = 4;
constexpr uint32_t OldEntryFirstOccurrence = 8;
constexpr uint32_t OldEntrySize = 12;
// The argument word of a variable reference lies 4 bytes after the
// occurrence; the distance to the next occurrence is in its low 28 bits
// (29 in the old layout), signed.
constexpr uint32_t ArgumentWord = 4;
constexpr uint32_t DistanceBits = 28;
constexpr uint32_t OldDistanceBits = 29;
}  // namespace Vari

// Function chunk (FUNC): count, then 12-byte entries {name, occurrences,
// first occurrence}, then the code locals table (version 15 and later).
// The argument word of a function reference is at the occurrence itself and
// holds the full signed distance to the next one.
namespace Func {
constexpr uint32_t EntryName = 0;
constexpr uint32_t EntryOccurrences = 4;
constexpr uint32_t EntryFirstOccurrence = 8;
constexpr uint32_t EntrySize = 12;
// Code locals table: count, then rows {locals, code name, locals x {index, name}}.
constexpr uint32_t LocalsRowHeader = 8;
constexpr uint32_t LocalsEntrySize = 8;
}  // namespace Func

// String table (STRG): count, then offsets of {u32 length, text, NUL}.
// Every other text reference points at the text itself, which is preceded by
// its length in the same way.
constexpr uint32_t kTextLengthSize = 4;

// Offset lists and code index lists: count, then 32-bit entries.
constexpr uint32_t kListCountSize = 4;
constexpr uint32_t kListEntrySize = 4;

// Script entry (SCPT list): name, then the code index (or, in a file with
// neither compiled code nor a code chunk, the offset of the source text).
namespace Scpt {
constexpr uint32_t Name = 0;
constexpr uint32_t CodeIndex = 4;
constexpr uint32_t EntrySize = 8;
}  // namespace Scpt

// Texture record (TXTR).
namespace Txtr {
constexpr uint32_t Flags = 0;
constexpr uint32_t Value = 4;
constexpr uint32_t DataLength = 8;
constexpr uint32_t Width = 12;
constexpr uint32_t Height = 16;
constexpr uint32_t GroupIndex = 20;
constexpr uint32_t DataOffset = 24;
constexpr uint32_t RecordSize = 28;
}  // namespace Txtr

// Texture page entry (TPAG list): eleven signed 16-bit fields.
namespace Tpe {
constexpr uint32_t SourceX = 0;
constexpr uint32_t SourceY = 2;
constexpr uint32_t SourceWidth = 4;
constexpr uint32_t SourceHeight = 6;
constexpr uint32_t TargetX = 8;
constexpr uint32_t TargetY = 10;
constexpr uint32_t TargetWidth = 12;
constexpr uint32_t TargetHeight = 14;
constexpr uint32_t FrameWidth = 16;
constexpr uint32_t FrameHeight = 18;
constexpr uint32_t TexturePage = 20;
constexpr uint32_t RecordSize = 22;
}  // namespace Tpe

// Texture group record (TGIN list): texts, load type, then four lists, each
// a count and that many u32 entries.
namespace Tgin {
constexpr uint32_t Name = 0;
constexpr uint32_t Directory = 4;
constexpr uint32_t Extension = 8;
constexpr uint32_t LoadType = 12;
constexpr uint32_t Pages = 16;
constexpr uint32_t Sprites = 20;
constexpr uint32_t Fonts = 24;
constexpr uint32_t Tilesets = 28;
constexpr uint32_t RecordSize = 32;
constexpr uint32_t HighestVersion = 1;
}  // namespace Tgin

// Embedded image chunk (EMBI): version, count, then inline records of a name
// and a page entry offset.
namespace Embi {
constexpr uint32_t Version = 1;
constexpr uint32_t Name = 0;
constexpr uint32_t Entry = 4;
constexpr uint32_t RecordSize = 8;
}  // namespace Embi

// Shader chunk (SHDR): a count, then one record offset per slot (0 leaves the
// slot empty). A record: name, type word (bit 31: an extended block follows
// the attributes), the vertex and fragment texts of four back ends (the
// first pair is the GL ES one), the attribute count and name offsets, then
// the extended block: a version and, from version 1, four (offset, size)
// pairs of further back-end data.
namespace Shdr {
constexpr uint32_t Name = 0;
constexpr uint32_t Type = 4;
constexpr uint32_t GLESVertex = 8;
constexpr uint32_t GLESFragment = 12;
constexpr uint32_t TextPairs = 4;
constexpr uint32_t AttributeCount = 40;
constexpr uint32_t Attributes = 44;  // then 4 per attribute
constexpr uint32_t TypeExtendedBit = 0x80000000u;
constexpr uint32_t ExtendedVersionSize = 4;
constexpr uint32_t DataPairs = 4;
constexpr uint32_t DataPairSize = 8;  // offset, byte size
}  // namespace Shdr

// Debug information file: the same container. DBGI holds the code-to-debug
// map {count, i32 indices} then the record table {count, u32 offsets}; INST
// a count and that many u32 entries; SCPT a word that is not read, then one
// u32 per code index.
// A debug record (a code's line table) is a count n, then n 32-bit words.
namespace Debug {
constexpr uint32_t ScriptTableSkip = 4;
constexpr uint32_t RecordCount = 0;
constexpr uint32_t RecordWords = 4;
}  // namespace Debug

// Extensions (EXTN): a count and record offsets (0: an empty slot). Each
// list inside is a count and offsets the same way.
namespace Extn {
// Extension record.
constexpr uint32_t Origin = 0;      // text offset
constexpr uint32_t Name = 4;        // text offset
constexpr uint32_t Version = 8;     // text offset
constexpr uint32_t ClassName = 12;  // text offset
constexpr uint32_t Files = 16;      // offset of the file list
constexpr uint32_t Options = 20;    // offset of the option list
constexpr uint32_t ExtensionSize = 24;
// File record, then its function offsets.
constexpr uint32_t FileName = 0;    // text offset
constexpr uint32_t FinalName = 4;   // text offset
constexpr uint32_t InitName = 8;    // text offset
constexpr uint32_t FileKind = 12;
constexpr uint32_t FunctionCount = 16;
constexpr uint32_t FileSize = 20;
// Function record, then its argument types.
constexpr uint32_t FunctionName = 0;  // text offset
constexpr uint32_t Id = 4;            // i32; scripts see 500000 + id
constexpr uint32_t Kind = 8;          // i32; 12 selects calling convention 0
constexpr uint32_t ReturnType = 12;   // 1 string, else a number
constexpr uint32_t ExternalName = 16; // text offset
constexpr uint32_t ArgumentCount = 20;
constexpr uint32_t FunctionSize = 24;
// Option record.
constexpr uint32_t OptionName = 0;   // text offset
constexpr uint32_t OptionValue = 4;  // text offset: Base64 of the value's text
constexpr uint32_t OptionType = 8;   // 0 boolean, 1 number, 2 string
constexpr uint32_t OptionSize = 12;
// Function ids stay below this bound, so the binding tables stay small.
constexpr int32_t kIdLimit = 1 << 20;
// The kind that selects calling convention 0.
constexpr int32_t kConventionZeroKind = 12;
}  // namespace Extn

}  // namespace FormLayout
