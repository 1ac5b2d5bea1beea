// Events, debug output, alarms, game speed, collector control, extension
// queries and the window stubs.
#include "Function/Function_MiscSystem.h"

#include "Code/Code_Function.h"
#include "Buffer/Buffer_Manager.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Surface.h"
#include "Motion/Motion_Grid.h"
#include "Particle/ParticleSystem.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "TimeLine/TimeLine_Main.h"
#include "TimeLine/TimeSource.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecGC.h"
#include "Code/VM_ExecInternal.h"
#include "Base/Debug_Console.h"
#include "Extension/Extension_Main.h"
#include "Function/Function_MathString.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Lookup.h"
#include "MemoryManager.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Base/Run_Options.h"
#include "Debug/Debug_Link.h"
#include "Base/GameFile.h"
#include "Sequence/Sequence_Struct.h"
#include "Base/Function_Result.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// self may be null or some other kind of object, so the kind is read through the common base
// before instance methods such as SetAlarm are used.
inline bool IsInstance(const CInstance* self) {
    return self && reinterpret_cast<const CObjectBase*>(self)->m_objectKind == OBJECT_KIND_INSTANCE;
}

// The debugger link gets debug messages unless the header turns it off.
bool PostToDebugger() { return g_pGEN8 != nullptr && g_pGEN8[0] == 0; }

// A new plain struct in the result.
CObjectBase* NewPlainStruct(RValue& result) {
    // The struct has to exist before it can be initialised. The pointer returned is the one the
    // result already holds, so callers add members through it without setting the result again.
    RValue_NewStruct(&result);
    InitPlainStruct(&result);
    return result.pObj;
}

}  // namespace

// ---------------------------------------------------------------------------
// Window stubs

void F_WindowHandle(RValue&, CInstance*, CInstance*, int, RValue*) {}

// ---------------------------------------------------------------------------
// Debug output

void DebugMessage_Print(const RValue* value) {
    // A string is used in place, while any other kind is first written out into a buffer. Only the
    // second case sets built, so text must not be used after built is freed at the end.
    const char* text = nullptr;
    char* built = nullptr;
    if (KindOf(*value) == KIND_STRING) {
        text = value->pRefString ? value->pRefString->m_text : nullptr;
    } else {
        // The buffer, cursor and capacity go in by address so that the append can replace the
        // buffer when 256 bytes are too few. For that reason text is taken from built after the
        // call, not before.
        int32_t capacity = 256;
        built = static_cast<char*>(MM_ALLOC(capacity));
        built[0] = '\0';
        char* cursor = built;
        RValue_AppendText(&cursor, &built, &capacity, value);
        text = built;
    }
    // A string value without text prints as an empty line.
    if (!text) text = "";
    size_t length = std::strlen(text);
    // The console keeps 1023 characters a line: a longer text goes in pieces.
    constexpr size_t kPiece = 1023;
    if (length <= kPiece) {
        Console_Output("%s\n", text);
    } else {
        const char* rest = text;
        // A text of 2500 characters goes out as 1023, 1023 and 454. The strict comparison leaves
        // at least one character for the last call, which alone adds the newline, so the pieces
        // join into one logical line.
        while (length > kPiece) {
            // The precision is what ends the piece, since the text has no terminator there.
            Console_Output("%.*s", static_cast<int>(kPiece), rest);
            rest += kPiece;
            length -= kPiece;
        }
        Console_Output("%s\n", rest);
    }
    // The debugger gets the text whole, not in pieces. Passing it through "%s" keeps percent signs
    // in a message from being read as conversions.
    if (PostToDebugger()) Debug_PostMessage(1, "%s", text);
    // Last, because text may point into this buffer.
    MM_FREE(built);
}

namespace {

// The pointers collected here lead into the strings of texts, which must stay unchanged until the
// placeholders are filled. The filled text belongs to this function and is freed before printing,
// so the message value has to hold its own copy by then.
void PrintFormatted(const char* format, const std::vector<std::string>& texts) {
    std::vector<const char*> values;
    for (const std::string& text : texts) values.push_back(text.c_str());
    char* filled = String_FormatPlaceholders(format, static_cast<int32_t>(values.size()), values.data());
    RValue message;
    RValue_InitString(&message, filled ? filled : "");
    MM_FREE(filled);
    DebugMessage_Print(&message);
    RValue_Free(&message);
}

}  // namespace

// Placeholders are filled only when the first argument is a string and at least one more follows.
// A lone string is printed as it stands, and a first argument of another kind is printed alone,
// with the rest ignored.
void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* first = QBGetArgument(argc, args, 0);
    if (argc < 2 || KindOf(*first) != KIND_STRING) {
        DebugMessage_Print(first);
        return;
    }
    // Each text is copied into a std::string, so it no longer depends on the pointer QBGetString
    // returned when the next argument is converted.
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) texts.emplace_back(QBGetString(argc, args, i));
    PrintFormatted(QBGetString(argc, args, 0), texts);
}

void F_ShowDebugMessageExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* format = QBGetArgument(argc, args, 0);
    const RValue* list = QBGetArgument(argc, args, 1);
    // Both kinds are checked before the list's array pointer is used; a mismatch raises the error
    // and prints nothing.
    if (KindOf(*format) != KIND_STRING) {
        RuntimeError_Printf("string_build_ext :: argument 0 is not a string");
        return;
    }
    if (KindOf(*list) != KIND_ARRAY) {
        RuntimeError_Printf("string_build_ext :: argument 1 is not an array");
        return;
    }
    std::vector<std::string> texts;
    // An array value without storage counts as empty, so the format is still printed, with no
    // values to fill in.
    int32_t count = list->pArray ? list->pArray->m_length : 0;
    // The elements are passed as if they were an argument list with count as its argc, so they
    // convert to text just as direct arguments do.
    for (int32_t i = 0; i < count; ++i) texts.emplace_back(QBGetString(count, list->pArray->m_pArray, i));
    PrintFormatted(QBGetString(argc, args, 0), texts);
}

namespace {

// The diagnostic commands' own flag; the trace and debug-output flags they
// switch are the command line's (-vmtrace, -outputdebugstring).
bool s_BreakOnError = false;

// Compares only the first length characters, so a command with extra text behind them still
// matches. Where length is shorter than the name, a shortened command is enough: with 6, "DumpMe"
// already selects DumpMemory. A new command must differ from the earlier ones within their
// compared lengths.
bool Matches(const char* command, const char* name, size_t length) { return std::strncmp(command, name, length) == 0; }

// Callback for the memory dump: user must be the CObjectBase pointer given to DumpMemory, since
// the cast back from void* checks nothing.
void AddMemoryMember(void* user, const char* name, int64_t value) {
    static_cast<CObjectBase*>(user)->SetVarInt64(name, value, 7);
}

void DumpInstances() {
    if (!Run_Room) return;
    // The number is the position in the active list, counted from 0 on each dump, not an instance
    // id.
    int32_t number = 0;
    for (CInstance* instance = Run_Room->m_active.m_pFirst; instance; instance = instance->m_pNext, ++number) {
        int32_t object = Instance_GetObjectIndex(instance);
        // The object index is checked before its name is asked for, so an instance with a missing
        // object still gets a line and keeps its place in the numbering.
        if (Object_Exists(object))
            Console_Output("Instance %d of type %s\n", number, Object_GetName(object));
        else
            Console_Output("Instance %d of unknown type \n", number);
    }
}

// A family of resources kept in a table: its members, its log line and its
// census (the count; the highest live index and the table's allocated size).
struct ResourceFamily {
    const char* count;
    const char* maxIndex;
    const char* allocated;
    // Used directly as a format string, so it needs exactly three integer conversions, in the
    // order count, highest index, allocated size.
    const char* line;
    // Returns the count and delivers the other two figures through the pointers.
    int32_t (*census)(int32_t* highest, int32_t* length);
};

// A resource counted without a table.
struct ResourceTally {
    const char* member;
    // Also a format string, with a single integer conversion for the count.
    const char* line;
    int32_t (*count)();
};

void CountFamily(CObjectBase* answer, bool quiet, const ResourceFamily& family) {
    // These values stand if the census writes nothing: -1 for no highest index, 0 for no table.
    int32_t highest = -1, length = 0;
    const int32_t count = family.census(&highest, &length);
    answer->SetVarNumber(family.count, count, 7);
    answer->SetVarNumber(family.maxIndex, highest, 7);
    answer->SetVarNumber(family.allocated, length, 7);
    // quiet silences the log only; the members above are set either way.
    if (!quiet) Console_Output(family.line, count, highest, length);
}

void CountTally(CObjectBase* answer, bool quiet, const ResourceTally& tally) {
    const int32_t count = tally.count();
    answer->SetVarNumber(tally.member, count, 7);
    if (!quiet) Console_Output(tally.line, count);
}

// The resource counts as members of the answer, and (unless quiet) the log.
void ResourceCounts(CObjectBase* answer, bool quiet) {
    // The resources are split over several tables because families and plain tallies alternate.
    // The calls at the end walk them in the order in which the log lines appear and the members
    // are added, so moving an entry between tables changes the output order.
    static const ResourceFamily kBefore[] = {
        {"listCount", "listMaxIndex", "listArrayAllocatedSize", "DS Lists: %d (Max Index %d Allocated Size %d)\n",
         DS_ListCensus},
        {"mapCount", "mapMaxIndex", "mapArrayAllocatedSize", "DS Maps: %d (Max Index %d Allocated Size %d)\n",
         DS_MapCensus},
        {"queueCount", "queueMaxIndex", "queueArrayAllocatedSize",
         "DS Queues: %d (Max Index %d Allocated Size %d)\n", DS_QueueCensus},
        {"gridCount", "gridMaxIndex", "gridArrayAllocatedSize", "DS Grids: %d (Max Index %d Allocated Size %d)\n",
         DS_GridCensus},
        {"priorityCount", "priorityMaxIndex", "priorityArrayAllocatedSize",
         "DS Priority: %d (Max Index %d Allocated Size %d)\n", DS_PriorityCensus},
        {"stackCount", "stackMaxIndex", "stackArrayAllocatedSize",
         "DS Stacks: %d (Max Index %d Allocated Size %d)\n", DS_StackCensus},
        {"mpGridCount", "mpGridMaxIndex", "mpGridArrayAllocatedSize",
         "MPGrids : %d (Max Index %d Allocated Size %d)\n", MotionGrid_Census},
        {"bufferCount", "bufferMaxIndex", "bufferArrayAllocatedSize",
         "Buffers : %d (Max Index %d Allocated Size %d)\n", Buffer_CountActive},
    };
    static const ResourceFamily kEmitters = {"audioEmitterCount", "audioEmitterMaxIndex",
                                             "audioEmitterArrayAllocatedSize",
                                             "Audio Emitters : %d (Max Index %d Allocated Size %d)\n",
                                             Audio_CountEmitters};
    static const ResourceFamily kSystems = {"partSystemCount", "partSystemMaxIndex", "partSystemArrayAllocatedSize",
                                            "Particle Systems : %d (Max Index %d Allocated Size %d)\n",
                                            ParticleSystem_Census};
    static const ResourceFamily kTypes = {"partTypeCount", "partTypeMaxIndex", "partTypeArrayAllocatedSize",
                                          "Particle Types : %d (Max Index %d Allocated Size %d)\n",
                                          ParticleType_Census};
    static const ResourceTally kAfter[] = {
        {"timeSourceCount", "Time Sources: %d\n", TimeSource_Count},
        {"spriteCount", "Sprites: %d\n", Sprite_Count},
        {"pathCount", "Paths: %d\n", Path_CountExisting},
        {"fontCount", "Fonts: %d\n", Font_CountValid},
        {"roomCount", "Rooms: %d\n", Room_CountExisting},
        {"timelineCount", "Timelines: %d\n", Timeline_CountExisting},
    };
    if (!quiet) Console_Output("Resource Counts\n");
    for (const ResourceFamily& family : kBefore) CountFamily(answer, quiet, family);
    // The braces build a temporary tally that lives until the call returns, which suffices because
    // CountTally does not keep it.
    CountTally(answer, quiet, {"surfaceCount", "Surfaces: %d\n", Surface_Count});
    CountFamily(answer, quiet, kEmitters);
    CountFamily(answer, quiet, kSystems);
    CountTally(answer, quiet, {"partEmitterCount", "Particle Emitters: %d\n", ParticleEmitter_Count});
    CountFamily(answer, quiet, kTypes);
    for (const ResourceTally& tally : kAfter) CountTally(answer, quiet, tally);
    // Without a current room the instanceCount member is absent altogether, not 0.
    if (Run_Room) {
        answer->SetVarNumber("instanceCount", Run_Room->m_active.m_count, 7);
        if (!quiet) Console_Output("Instances: %d\n", Run_Room->m_active.m_count);
    }
}

}  // namespace

// The answer struct is created before the command is looked at, so a switch or an unrecognised
// command returns an empty struct, and only the reporting commands add members to it.
void F_DebugEvent(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CObjectBase* answer = NewPlainStruct(result);
    const char* command = QBGetString(argc, args, 0);
    if (Matches(command, "DumpMemory", 6)) {
        // The optional flag is read only when there are exactly two arguments. DumpMemory is given
        // the answer struct as user data, and AddMemoryMember turns each name and value it reports
        // into a member.
        MemoryManager::DumpMemory(AddMemoryMember, answer, argc == 2 && QBGetBool(argc, args, 1) ? 1 : 0);
    } else if (Matches(command, "CheckGLError", 12) || Matches(command, "gg_callback", 11) ||
               Matches(command, "glDebug", 7)) {
    } else if (Matches(command, "VMTraceOn", 9)) {
        g_RunnerOptions.vmTrace = true;
    } else if (Matches(command, "VMTraceOff", 10)) {
        g_RunnerOptions.vmTrace = false;
    } else if (Matches(command, "VMBadRefsIgnore", 15)) {
        g_VM.lenientTargets = true;  // bad references read as nothing
    } else if (Matches(command, "VMBadRefsCrash", 14)) {
        g_VM.lenientTargets = false;
    } else if (Matches(command, "MultithreadGCOn", 15)) {
        g_GC.m_threadedFreeNext = true;
    } else if (Matches(command, "MultithreadGCOff", 15)) {
        g_GC.m_threadedFreeNext = false;
    } else if (Matches(command, "OutputDebugOn", 13)) {
        g_RunnerOptions.outputDebugString = true;
    } else if (Matches(command, "OutputDebugOff", 14)) {
        g_RunnerOptions.outputDebugString = false;
    } else if (Matches(command, "BreakOnError", 12)) {
        s_BreakOnError = true;
    } else if (Matches(command, "ResourceCounts", 14)) {
        // The second argument, again only with exactly two, suppresses the log lines while the
        // members are still filled in.
        ResourceCounts(answer, argc == 2 && QBGetBool(argc, args, 1));
    } else if (Matches(command, "DumpInstances", 10)) {
        DumpInstances();
    } else if (Matches(command, "GetUsedMem", 10)) {
        answer->SetVarNumber("usedMem", -1, 7);
    }
    // Sent whichever branch ran, so the graphics commands with an empty branch and unrecognised
    // commands reach the debugger link too.
    if (PostToDebugger()) Debug_PostMessage(1, "%s", command);
}

// ---------------------------------------------------------------------------
// Alarms

void F_AlarmSet(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // Both arguments are converted even when self turns out not to be an instance; in that case
    // nothing is set and no error is raised here.
    int32_t number = QBGetInt32(argc, args, 0);
    int32_t value = QBGetInt32(argc, args, 1);
    if (IsInstance(self)) self->SetAlarm(number, value);
}

void F_AlarmGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    int32_t number = QBGetInt32(argc, args, 0);
    // Code running on something other than an instance reads -1.
    Result_SetReal(result, IsInstance(self) ? self->GetAlarm(number) : -1);
}

// ---------------------------------------------------------------------------
// Game speed

void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Unit 0 takes frames per second and unit 1 microseconds per frame, so a speed of 20000 in
    // unit 1 sets 1000000 / 20000 = 50 frames per second. Any other unit leaves the clock as it
    // was.
    double speed = QBGetReal(argc, args, 0);
    int32_t unit = QBGetInt32(argc, args, 1);
    if (speed < 0) {
        RuntimeError_Printf("game_set_speed() - game time can't run backwards");
        return;
    }
    // Handled before the units because 0 would be a divisor in unit 1; in either unit it sets the
    // rate to 0.
    if (speed == 0)
        FrameClock_SetFPS(0);
    else if (unit == 1)
        FrameClock_SetFPS(1000000.0 / speed);
    else if (unit == 0)
        FrameClock_SetFPS(speed);
}

void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A clock without a set rate answers 0 in both units.
    if (FrameClock_GetSetFPS() <= 0) {
        Result_SetReal(result, 0);
        return;
    }
    const double rate = FrameClock_GetFPS();
    // The inverse of the setter's conversion: 50 frames per second reads as 20000 microseconds.
    // Here any nonzero unit selects microseconds, whereas the setter accepts just 1.
    Result_SetReal(result, QBGetInt32(argc, args, 0) != 0 ? 1000000.0 / rate : rate);
}

// ---------------------------------------------------------------------------
// Collector control

// A whole collection of generation 3 and every younger one at the end of the
// frame, even while the automatic steps are off.
void F_GcCollect(RValue&, CInstance*, CInstance*, int, RValue*) {
    // The call only leaves a request, replacing whatever generation was due next. Nothing is freed
    // before it returns, so a script cannot count on objects being gone on its next line.
    g_GCCollect.m_requested = true;
    g_GCCollect.m_nextGeneration = 3;
}

void F_GcEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Switches the automatic steps alone; a request left by F_GcCollect is a separate field and is
    // not withdrawn.
    g_GCCollect.m_automatic = QBGetBool(argc, args, 0);
}

void F_GcIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_GCCollect.m_automatic ? 1 : 0);
}

void F_GcTargetFrameTime(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int64_t budget = QBGetInt64(argc, args, 0);
    // A negative budget is stored as 0, so the getter never hands back a negative figure set
    // through here.
    g_GCCollect.m_timeBudget = budget > 0 ? budget : 0;
}

void F_GcGetTargetFrameTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The old value is released before its fields are overwritten, or whatever it held would be
    // lost. The budget stays a 64-bit integer, so large values keep digits that a double would
    // round away.
    RValue_Free(&result);
    result.v64 = g_GCCollect.m_timeBudget;
    result.flags = 0;
    result.kind = KIND_INT64;
}

// Combines two sources: a fresh walk over the object table for the count per generation, and the
// collector's own records for the work it last did. The cost therefore grows with the table's
// capacity, not with the number of live objects.
void F_GcGetStats(RValue& result, CInstance*, CInstance*, int, RValue*) {
    int32_t counts[GC_GENERATION_COUNT] = {};
    // Goes over the whole capacity because empty slots may lie between used ones; a table not yet
    // allocated is read as empty.
    for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) {
        CObjectBase* object = g_GCObjectTable.m_slots ? g_GCObjectTable.m_slots[i] : nullptr;
        // The range check keeps an object with a generation outside the table from writing beyond
        // counts.
        if (object && object->m_generation >= 0 && object->m_generation < GC_GENERATION_COUNT)
            ++counts[object->m_generation];
    }
    // May lie outside the valid range, so it is checked before it indexes the records. If nothing
    // was collected this frame, the three figures below stay 0, yet generation_collected still
    // reports this value.
    int32_t generation = g_GCCollect.m_lastGeneration;
    double touched = 0, collected = 0, traversal = 0;
    // The figures are this frame's collection's, as the memory window shows them.
    if (generation >= 0 && generation < GC_GENERATION_COUNT && g_GCCollect.m_collectedThisFrame) {
        const GCGeneration& record = g_GCGenerations[generation];
        touched = record.m_lastMarked;
        collected = record.m_lastFreed;
        traversal = static_cast<double>(record.m_timeSpent);
    }
    // Created after the walk, so neither this struct nor the array below can appear in the counts.
    CObjectBase* stats = NewPlainStruct(result);
    stats->SetVarReal("objects_touched", touched, 7);
    stats->SetVarReal("objects_collected", collected, 7);
    stats->SetVarReal("traversal_time", traversal, 7);
    stats->SetVarReal("collection_time", GC_GetThreadBatchTime(), 7);
    stats->SetVarReal("gc_frame", g_GCCollect.m_runs, 7);
    stats->SetVarReal("generation_collected", generation, 7);
    stats->SetVarReal("num_generations", GC_GENERATION_COUNT, 7);
    // Entry i holds the count for generation i, so the array length and num_generations agree.
    RValueArray* array = Array_New(GC_GENERATION_COUNT);
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) {
        // The elements are new, so value, flags and kind are written directly, with no old content
        // to release.
        array->m_pArray[i].val = counts[i];
        array->m_pArray[i].flags = 0;
        array->m_pArray[i].kind = KIND_NUMBER;
    }
    RValue value;
    value.pArray = array;
    value.flags = 0;
    value.kind = KIND_ARRAY;
    stats->SetVarValue("num_objects_in_generation", &value, 7);
    // Gives up the local hold on the array. This must follow SetVarValue, which still needs the
    // array alive when it stores the member.
    RValue_Free(&value);
}

// ---------------------------------------------------------------------------
// Extension queries

namespace {

// The argument count check; false (after the error) when it fails.
bool ExtensionArguments(int argc, int wanted, const char* name) {
    // The match is exact, so surplus arguments are refused as well. The message knows only two
    // wordings: any wanted count other than 1 would be reported as two arguments.
    if (argc == wanted) return true;
    RuntimeError_Printf("%s() - requires %s to be passed in", name, wanted == 1 ? "one argument" : "two arguments");
    return false;
}

}  // namespace

// When the count is wrong the error is raised and the result is left untouched; the other
// extension queries behave the same way.
void F_ExtensionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 1, "extension_exists")) return;
    // Index 0 is a real extension, so the test is for 0 or above, and only a negative index means
    // not found.
    Result_SetReal(result, Extension_FindIndex(QBGetString(argc, args, 0)) >= 0 ? 1 : 0);
}

void F_ExtensionGetVersion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 1, "extension_get_version")) return;
    // The index goes on unchecked, so Extension_GetVersion has to deal with a negative one for an
    // unknown name. The options, option count and option names queries rely on their callees in
    // the same way.
    Extension_GetVersion(Extension_FindIndex(QBGetString(argc, args, 0)), &result);
}

void F_ExtensionGetOptions(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 1, "extension_get_options")) return;
    Extension_GetOptions(Extension_FindIndex(QBGetString(argc, args, 0)), &result);
}

void F_ExtensionGetOptionCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 1, "extension_get_option_count")) return;
    Extension_GetOptionCount(Extension_FindIndex(QBGetString(argc, args, 0)), &result);
}

void F_ExtensionGetOptionNames(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 1, "extension_get_option_names")) return;
    Extension_GetOptionNames(Extension_FindIndex(QBGetString(argc, args, 0)), &result);
}

void F_ExtensionGetOptionValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!ExtensionArguments(argc, 2, "extension_get_option_value")) return;
    // The lookup is finished before the option name is converted, so the two texts need not be
    // valid at the same time.
    int32_t index = Extension_FindIndex(QBGetString(argc, args, 0));
    Extension_GetOptionValue(index, QBGetString(argc, args, 1), &result);
}
