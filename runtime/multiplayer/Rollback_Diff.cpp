/*
 * Turns two serialized states back into detached instances and prints the differences on the
 * console. Rollback_DiffStates is the entry: it locates the first unequal byte, reads the frame
 * headers, builds both instance lists and pairs them by index. CompareInstances checks the
 * built-in fields of a pair, then hands the variables to RollbackDiff, whose methods call one
 * another down through maps, values, arrays, objects and curves and extend a text path on the way.
 * One RollbackDiff serves the whole report, so its record of visited cells spans instances. That
 * record holds raw addresses and must be gone before the detached instances are deleted.
 */
#include "multiplayer/Rollback_Diff.h"

#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_State.h"

#include "Buffer/IBuffer.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_AnimCurve.h"

#include <cstring>
#include <vector>

namespace {

// The instance is viewed as a script object without adjusting the pointer, so the object part has
// to sit at the very start of CInstance. BoundSelf makes the same cast in the other direction.
CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }

// Floats compare as 32-bit floats; a NaN always differs.
bool FloatsDiffer(double a, double b) {
    // Script numbers are doubles but pass through here as well, so a difference below float
    // precision is not reported: 16777216 and 16777217 both become 16777216.0f. The test is a
    // negated equality because NaN == NaN is false, which makes a NaN held by both states show up
    // as a difference.
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    return !(fa == fb);
}

// Prints the narrowed values, the ones the test looked at, not the doubles passed in. With six
// decimals two different floats can still print alike: 0.0000001 and 0.0000002 both appear as
// 0.000000.
void Float(int32_t position, const char* name, const char* label, double a, double b) {
    if (FloatsDiffer(a, b))
        Console_Output("Instance %d (%s) diff in %s: %f %f\n", position, name, label,
                       static_cast<double>(static_cast<float>(a)), static_cast<double>(static_cast<float>(b)));
}
void Int(int32_t position, const char* name, const char* label, int32_t a, int32_t b) {
    if (a != b) Console_Output("Instance %d (%s) diff in %s: %d %d\n", position, name, label, a, b);
}
// Used for flag words and the blend value, where a set top bit would print as a negative number
// through Int.
void UInt(int32_t position, const char* name, const char* label, uint32_t a, uint32_t b) {
    if (a != b) Console_Output("Instance %d (%s) diff in %s: %u %u\n", position, name, label, a, b);
}
// Compares contents, so two separate string objects with the same characters are equal.
void Text(int32_t position, const char* name, const std::string& path, const std::string& a, const std::string& b) {
    if (a != b) Console_Output("Instance %d (%s) diff in %s: %s %s\n", position, name, path.c_str(), a.c_str(), b.c_str());
}

// The used entries of a map in storage order.
std::vector<uint32_t> UsedSlots(const CObjectBase* object) {
    // Collects variable ids, not element indexes; an element with hash 0 is an empty place and is
    // skipped. The ids are left in table order, unsorted, and an object without a map yields an
    // empty list.
    std::vector<uint32_t> slots;
    const ObjectMemberMap* map = object->m_members;
    if (!map) return slots;
    for (int32_t i = 0; i < map->m_curSize; ++i)
        if (map->m_elements[i].hash != 0) slots.push_back(map->m_elements[i].k);
    return slots;
}

// What method_get_self gives for a method: the bound instance's id, the
// bound object, or undefined.
RValue BoundSelf(const CMethodObject* method) {
    // An instance is reduced to its id, so methods bound to the detached copies of one instance
    // compare by number and the walk does not enter the instance. Another kind of bound object is
    // passed on and its contents are compared. A missing or non-object self comes out as
    // undefined.
    RValue self;
    RValue_SetUndefined(&self);
    const RValue& bound = method->m_boundSelf;
    if (KindOf(bound) != KIND_OBJECT || !bound.pObj) return self;
    if (bound.pObj->m_objectKind == OBJECT_KIND_INSTANCE) {
        self.val = reinterpret_cast<const CInstance*>(bound.pObj)->i_id;
        self.flags = 0;
        self.kind = KIND_NUMBER;
        return self;
    }
    self = bound;  // not owned: compared and dropped
    return self;
}

// Goes on after a difference, so one run lists the whole set of fields that drifted. The name in
// the messages comes from the base instance's object, even when the rollback instance has another
// object index. position is the shared index in both lists, not an instance id.
void CompareInstances(RollbackDiff& diff, int32_t position, CInstance* a, CInstance* b) {
    const char* name = Object_GetName(a->i_objectindex);
    UInt(position, name, "m_Instflags", a->m_Instflags, b->m_Instflags);
    Int(position, name, "i_objectindex", a->i_objectindex, b->i_objectindex);
    Int(position, name, "i_spriteindex", a->i_spriteindex, b->i_spriteindex);
    // Pointers to members let one loop serve these float fields; another one needs just a further
    // entry with its label.
    const struct {
        const char* label;
        float CInstance::*field;
    } images[] = {{"i_sequencePos", &CInstance::i_sequencePos}, {"i_lastSequencePos", &CInstance::i_lastSequencePos},
                  {"i_sequenceDir", &CInstance::i_sequenceDir},  {"i_imageindex", &CInstance::i_imageindex},
                  {"i_imagespeed", &CInstance::i_imagespeed},    {"i_imagescalex", &CInstance::i_imagescalex},
                  {"i_imagescaley", &CInstance::i_imagescaley},  {"i_imageangle", &CInstance::i_imageangle},
                  {"i_imagealpha", &CInstance::i_imagealpha}};
    for (const auto& f : images) Float(position, name, f.label, a->*f.field, b->*f.field);
    UInt(position, name, "i_imageblend", a->i_imageblend, b->i_imageblend);
    Int(position, name, "i_maskindex", a->i_maskindex, b->i_maskindex);
    const struct {
        const char* label;
        float CInstance::*field;
    } motion[] = {{"i_depth", &CInstance::i_depth},         {"i_x", &CInstance::i_x},
                  {"i_y", &CInstance::i_y},                 {"i_xstart", &CInstance::i_xstart},
                  {"i_ystart", &CInstance::i_ystart},       {"i_xprevious", &CInstance::i_xprevious},
                  {"i_yprevious", &CInstance::i_yprevious}, {"i_direction", &CInstance::i_direction},
                  {"i_speed", &CInstance::i_speed},         {"i_friction", &CInstance::i_friction},
                  {"i_gravitydir", &CInstance::i_gravitydir}, {"i_gravity", &CInstance::i_gravity},
                  {"i_hspeed", &CInstance::i_hspeed},       {"i_vspeed", &CInstance::i_vspeed}};
    for (const auto& f : motion) Float(position, name, f.label, a->*f.field, b->*f.field);
    Float(position, name, "i_bbox.left", a->i_bbox.left, b->i_bbox.left);
    Float(position, name, "i_bbox.right", a->i_bbox.right, b->i_bbox.right);
    Float(position, name, "i_bbox.top", a->i_bbox.top, b->i_bbox.top);
    Float(position, name, "i_bbox.bottom", a->i_bbox.bottom, b->i_bbox.bottom);
    // This bit is part of m_Instflags too, so a change in it gives two lines: the raw flag words
    // above and this readable 0 or 1.
    Int(position, name, "persistent", (a->m_Instflags & INSTANCE_PERSISTENT) ? 1 : 0,
        (b->m_Instflags & INSTANCE_PERSISTENT) ? 1 : 0);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) Int(position, name, "timer[]", a->timer[i], b->timer[i]);
    // Path and timeline data sit in a separate block that an instance may lack, so both pointers
    // are tested before either is read. With a block on one side alone there is nothing to compare
    // against, and just the presence flags are printed.
    if (a->pPath && b->pPath) {
        const InstancePath& p = *a->pPath;
        const InstancePath& q = *b->pPath;
        Int(position, name, "pPath->i_pathindex", p.i_pathindex, q.i_pathindex);
        Float(position, name, "pPath->i_pathposition", p.i_pathposition, q.i_pathposition);
        Float(position, name, "pPath->i_pathpositionprevious", p.i_pathpositionprevious, q.i_pathpositionprevious);
        Float(position, name, "pPath->i_pathspeed", p.i_pathspeed, q.i_pathspeed);
        Float(position, name, "pPath->i_pathscale", p.i_pathscale, q.i_pathscale);
        Float(position, name, "pPath->i_pathorientation", p.i_pathorientation, q.i_pathorientation);
        Int(position, name, "pPath->i_pathend", p.i_pathend, q.i_pathend);
        Float(position, name, "pPath->i_pathxstart", p.i_pathxstart, q.i_pathxstart);
        Float(position, name, "pPath->i_pathystart", p.i_pathystart, q.i_pathystart);
        Int(position, name, "pPath->i_timelineindex", p.i_timelineindex, q.i_timelineindex);
        Float(position, name, "pPath->i_timelineprevposition", p.i_timelineprevposition, q.i_timelineprevposition);
        Float(position, name, "pPath->i_timelineposition", p.i_timelineposition, q.i_timelineposition);
        Float(position, name, "pPath->i_timelinespeed", p.i_timelinespeed, q.i_timelinespeed);
    } else if (a->pPath || b->pPath) {
        Console_Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", position,
                       a->pPath ? 1 : 0, b->pPath ? 1 : 0);
    }
    Int(position, name, "m_nMouseOver", a->m_nMouseOver, b->m_nMouseOver);
    Float(position, name, "i_lastImageNumber", a->i_lastImageNumber, b->i_lastImageNumber);
    CObjectBase* va = AsObject(a);
    CObjectBase* vb = AsObject(b);
    // Variable paths begin at "varMap", so element 2 of an array in a variable hp is reported as
    // varMap.hp[2]. Two instances without a map produce no line.
    if (va->m_members && vb->m_members)
        diff.CompareVarMaps(position, name, "varMap", va, vb);
    else if (va->m_members || vb->m_members)
        Console_Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", position,
                       va->m_members ? 1u : 0u, vb->m_members ? 1u : 0u);
}

}  // namespace

// Pairs the k-th used entry of one map with the k-th of the other instead of looking variables up
// by id, so the same variables in another storage order also count as a difference. With ids 5, 7
// in the base and 7, 5 in the rollback state, both pairs are reported as id differences and no
// values are compared.
void RollbackDiff::CompareVarMaps(int32_t position, const char* name, const std::string& path, CObjectBase* base,
                                  CObjectBase* rollback) {
    const std::vector<uint32_t> a = UsedSlots(base), b = UsedSlots(rollback);
    const size_t pairs = a.size() < b.size() ? a.size() : b.size();
    for (size_t k = 0; k < pairs; ++k) {
        const std::string child = path + "." + Variable_GetName(0, static_cast<int32_t>(a[k]));
        if (a[k] != b[k]) {
            Console_Output("Instance %d (%s) diff in variable ids %s: %d %d\n", position, name, child.c_str(),
                           static_cast<int32_t>(a[k]), static_cast<int32_t>(b[k]));
            // The values of two different variables say nothing about each other, so this pair is
            // dropped and the walk goes on with the next.
            continue;
        }
        CompareValues(position, name, child, base->FindOwnVar(static_cast<int32_t>(a[k])),
                      rollback->FindOwnVar(static_cast<int32_t>(b[k])));
    }
    // The two numbers tell which side had entries left over, not how many: 3 base and 5 rollback
    // variables print as 0 and 1.
    if (a.size() != b.size())
        Console_Output("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                       position, a.size() > pairs ? 1u : 0u, b.size() > pairs ? 1u : 0u);
}

// The order of steps matters: kinds are reported, then visited cells are checked, then contents
// are read. Marking both cells before descending is what ends the walk on cyclic data: a struct
// with a variable that refers back to the struct arrives at the same two cells and returns.
void RollbackDiff::CompareValues(int32_t position, const char* name, const std::string& path, const RValue* base,
                                 const RValue* rollback) {
    if (!base || !rollback) return;
    const bool kindsDiffer = base->kind != rollback->kind;
    if (kindsDiffer)
        Console_Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", position, name, path.c_str(),
                       static_cast<int32_t>(base->kind), static_cast<int32_t>(rollback->kind));
    const bool baseSeen = m_seen.count(base) != 0;
    const bool rollbackSeen = m_seen.count(rollback) != 0;
    // Cells seen on both sides end this branch. Seen on one side alone, the states share cells
    // differently, for instance one array held by two variables against two separate arrays; that
    // is reported as a difference of structure and the contents are not compared.
    if (baseSeen || rollbackSeen) {
        if (baseSeen && rollbackSeen) return;
        // Both cells are marked although their contents were skipped, so a later meeting of the
        // same two returns quietly instead of repeating the message.
        m_seen.insert(base);
        m_seen.insert(rollback);
        Console_Output("Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
                       position, name, baseSeen ? 1u : 0u, rollbackSeen ? 1u : 0u);
        return;
    }
    m_seen.insert(base);
    m_seen.insert(rollback);
    if (kindsDiffer) return;  // the values are not read under a kind they do not have
    switch (KindOf(*base)) {
    case KIND_NUMBER:
        Float(position, name, path.c_str(), base->val, rollback->val);
        break;
    case KIND_UNDEFINED:
    case KIND_NULL:
        break;
    case KIND_STRING:
        // A null string reference is read as empty text, so null and "" are equal here.
        Text(position, name, path, base->pRefString ? base->pRefString->m_text : "",
             rollback->pRefString ? rollback->pRefString->m_text : "");
        break;
    case KIND_ARRAY:
        CompareArrays(position, name, path, base->pArray, rollback->pArray);
        break;
    // These compare as raw 64-bit values; what a pointer or reference leads to is not followed.
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF:
        if (base->v64 != rollback->v64)
            Console_Output("Instance %d (%s) diff in %s: %lu %lu\n", position, name, path.c_str(),
                           static_cast<unsigned long>(base->v64), static_cast<unsigned long>(rollback->v64));
        break;
    case KIND_OBJECT:
        CompareObjects(position, name, path, base->pObj, rollback->pObj);
        break;
    case KIND_INT32:
        Int(position, name, path.c_str(), base->v32, rollback->v32);
        break;
    // Booleans are read from the floating field val, unlike KIND_INT32, which uses v32.
    case KIND_BOOL:
        Int(position, name, path.c_str(), static_cast<int32_t>(base->val), static_cast<int32_t>(rollback->val));
        break;
    default:
        RuntimeError_Print("Type unknown\n");
        break;
    }
}

// Unequal lengths end the comparison, because one inserted element would shift the later ones and
// bury the cause under follow-on differences. With equal lengths the elements return to
// CompareValues, so nested arrays and structs are followed too. Two null arrays are equal.
void RollbackDiff::CompareArrays(int32_t position, const char* name, const std::string& path,
                                 const RValueArray* base, const RValueArray* rollback) {
    if (base && rollback) {
        if (base->m_length != rollback->m_length) {
            Console_Output("Instance %d (%s) diff in %s array lengths: %d %d\n", position, name, path.c_str(),
                           base->m_length, rollback->m_length);
            return;
        }
        for (int32_t i = 0; i < base->m_length; ++i)
            CompareValues(position, name, path + "[" + std::to_string(i) + "]", &base->m_pArray[i],
                          &rollback->m_pArray[i]);
    } else if (base || rollback) {
        Console_Output("Instance %d (%s) diff in %s arrays: %d %d\n", position, name, path.c_str(), base ? 1 : 0,
                       rollback ? 1 : 0);
    }
}

// Compares the data peculiar to the object's kind first and the variable map after it, so a method
// or a curve has both parts checked. A nested struct lengthens the path by its own map, as in
// varMap.stats.varMap.hp.
void RollbackDiff::CompareObjects(int32_t position, const char* name, const std::string& path, CObjectBase* base,
                                  CObjectBase* rollback) {
    if (!base || !rollback) {
        if (base || rollback)
            Console_Output("Instance %d (%s) diff in %s ojbs: %d %d\n", position, name, path.c_str(), base ? 1 : 0,
                           rollback ? 1 : 0);
        return;
    }
    // The casts below rely on this return: after it both objects have the same kind, so the base's
    // kind picks the type for the pair.
    if (base->m_objectKind != rollback->m_objectKind) {
        Console_Output("Instance %d (%s) diff in %s kind: %u %u\n", position, name, path.c_str(),
                       static_cast<uint32_t>(base->m_objectKind), static_cast<uint32_t>(rollback->m_objectKind));
        return;
    }
    switch (base->m_objectKind) {
    case OBJECT_KIND_METHOD: {
        // The bound selves are temporaries: compared outside the seen cells.
        const RValue a = BoundSelf(static_cast<const CMethodObject*>(base));
        const RValue b = BoundSelf(static_cast<const CMethodObject*>(rollback));
        // a and b live on the stack, where a later call can reuse their addresses; left in m_seen
        // they would make an unrelated cell look visited. The scratch copy starts with the cells
        // seen so far, so a method bound to the struct that holds it still comes to an end. The
        // loop then takes over the newly visited cells without the two temporaries.
        RollbackDiff scratch;
        scratch.m_seen = m_seen;
        scratch.CompareValues(position, name, path, &a, &b);
        for (const RValue* cell : scratch.m_seen)
            if (cell != &a && cell != &b) m_seen.insert(cell);
        break;
    }
    case OBJECT_KIND_ANIMCURVE:
        CompareAnimCurves(position, name, path, static_cast<AnimationCurve*>(base),
                          static_cast<AnimationCurve*>(rollback));
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        CompareCurveChannels(position, name, path, static_cast<AnimationCurveChannel*>(base),
                             static_cast<AnimationCurveChannel*>(rollback));
        break;
    case OBJECT_KIND_CURVE_POINT:
        CompareCurvePoints(position, name, path, static_cast<const CurvePoint*>(base),
                           static_cast<const CurvePoint*>(rollback));
        break;
    default:
        break;
    }
    if (base->m_members && rollback->m_members)
        CompareVarMaps(position, name, path + ".varMap", base, rollback);
    else if (base->m_members || rollback->m_members)
        Console_Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", position, name, path.c_str(),
                       base->m_members ? 1u : 0u, rollback->m_members ? 1u : 0u);
}

// Channels are matched by index, so unequal counts stop the comparison after the name, count and
// data-file flag have been checked. Those lines share one path and are told apart by their order
// and values.
void RollbackDiff::CompareAnimCurves(int32_t position, const char* name, const std::string& path,
                                     AnimationCurve* base, AnimationCurve* rollback) {
    Text(position, name, path, base->m_name, rollback->m_name);
    const int32_t a = static_cast<int32_t>(base->m_channels.size());
    const int32_t b = static_cast<int32_t>(rollback->m_channels.size());
    Int(position, name, path.c_str(), a, b);
    Int(position, name, path.c_str(), base->m_fromDataFile ? 1 : 0, rollback->m_fromDataFile ? 1 : 0);
    if (a != b) return;
    for (int32_t i = 0; i < a; ++i)
        CompareCurveChannels(position, name, path + ".channels[" + std::to_string(i) + "]", base->m_channels[i],
                             rollback->m_channels[i]);
}

// Serves both the channels of a curve and a channel held directly by a variable. m_seen records
// value cells, not channels, so a channel reachable both ways is compared both times.
void RollbackDiff::CompareCurveChannels(int32_t position, const char* name, const std::string& path,
                                        AnimationCurveChannel* base, AnimationCurveChannel* rollback) {
    Text(position, name, path, base->m_name, rollback->m_name);
    Int(position, name, path.c_str(), base->m_type, rollback->m_type);
    Int(position, name, path.c_str(), base->m_iterations, rollback->m_iterations);
    const int32_t a = static_cast<int32_t>(base->m_points.size());
    const int32_t b = static_cast<int32_t>(rollback->m_points.size());
    if (a != b) {
        Int(position, name, path.c_str(), a, b);
        return;
    }
    for (int32_t i = 0; i < a; ++i)
        CompareCurvePoints(position, name, path + ".points[" + std::to_string(i) + "]", base->m_points[i],
                           rollback->m_points[i]);
}

void RollbackDiff::CompareCurvePoints(int32_t position, const char* name, const std::string& path,
                                      const CurvePoint* base, const CurvePoint* rollback) {
    // Both arrays must list the members in the same order, since the loop compares them by index.
    const float a[6] = {base->m_x, base->m_value, base->m_inHandle[0], base->m_inHandle[1], base->m_outHandle[0],
                        base->m_outHandle[1]};
    const float b[6] = {rollback->m_x, rollback->m_value, rollback->m_inHandle[0], rollback->m_inHandle[1],
                        rollback->m_outHandle[0], rollback->m_outHandle[1]};
    for (int i = 0; i < 6; ++i) Float(position, name, path.c_str(), a[i], b[i]);
}

// The byte scan needs no parsing, so its line appears even when the states cannot be read back
// afterwards.
void Rollback_DiffStates(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength) {
    Console_Output("============= Diff =============\n");
    const int32_t n = baseLength < rollbackLength ? baseLength : rollbackLength;
    // If the common part is equal, the position is the shorter length: states of 100 and 120 bytes
    // that agree in the first 100 report 100. A zero or negative length gives 0.
    int32_t at = n > 0 ? n : 0;
    for (int32_t i = 0; i < n; ++i)
        if (base[i] != rollback[i]) {
            at = i;
            break;
        }
    Console_Output("Diff at byte position %d\n", at);
    CBuffer a(baseLength > 0 ? baseLength : 0, BUFFER_FIXED, 1);
    CBuffer b(rollbackLength > 0 ? rollbackLength : 0, BUFFER_FIXED, 1);
    if (baseLength > 0) std::memcpy(a.m_pData, base, static_cast<size_t>(baseLength));
    if (rollbackLength > 0) std::memcpy(b.m_pData, rollback, static_cast<size_t>(rollbackLength));
    std::vector<CInstance*> baseInstances, rollbackInstances;
    try {
        const uint64_t frameA = rollback_io::GetU64(&a);
        const uint64_t frameB = rollback_io::GetU64(&b);
        // These two values are read just to move past them; without that the instance reader would
        // start four bytes early.
        rollback_io::GetS32(&a);
        rollback_io::GetS32(&b);
        if (frameA != frameB)
            Console_Output("Diff in current frame: base: %llu rollback: %llu\n", static_cast<unsigned long long>(frameA),
                           static_cast<unsigned long long>(frameB));
        if (baseLength != rollbackLength)
            Console_Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
        // If the base list cannot be read, the rollback list is not attempted. Either failure
        // leads on to the deletes and the closing line.
        if (Rollback_ReadStateInstances(&a, &baseInstances) && Rollback_ReadStateInstances(&b, &rollbackInstances)) {
            if (baseInstances.size() != rollbackInstances.size()) {
                Console_Output("Diff in number of instances: %d != %d\n", static_cast<int32_t>(baseInstances.size()),
                               static_cast<int32_t>(rollbackInstances.size()));
            } else {
                RollbackDiff diff;
                for (size_t i = 0; i < baseInstances.size(); ++i)
                    CompareInstances(diff, static_cast<int32_t>(i), baseInstances[i], rollbackInstances[i]);
            }
        }
    } catch (const RollbackAbandoned&) {
    } catch (...) {
        // Other exceptions are passed on, but the instances read so far belong to this function
        // and are deleted first. An abandoned read falls through to the same deletes below and
        // still prints the closing line.
        Rollback_DeleteDetached(&baseInstances);
        Rollback_DeleteDetached(&rollbackInstances);
        throw;
    }
    Rollback_DeleteDetached(&baseInstances);
    Rollback_DeleteDetached(&rollbackInstances);
    Console_Output("=========== End Diff ===========\n");
}
