// The sync test's difference report: two saved states of one frame (the base,
// saved when the frame was first simulated, and the rollback state, saved
// when it was simulated again) read into detached instances and compared
// field by field and variable by variable, one console line per difference.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

class CObjectBase;
struct RValue;
struct RValueArray;
class AnimationCurve;
class AnimationCurveChannel;
class CurvePoint;

class RollbackDiff {
public:
    // Variable maps walked in parallel, each in its own storage order.
    void CompareVarMaps(int32_t position, const char* name, const std::string& path, CObjectBase* base,
                        CObjectBase* rollback);
    void CompareValues(int32_t position, const char* name, const std::string& path, const RValue* base,
                       const RValue* rollback);
    void CompareArrays(int32_t position, const char* name, const std::string& path, const RValueArray* base,
                       const RValueArray* rollback);
    void CompareObjects(int32_t position, const char* name, const std::string& path, CObjectBase* base,
                        CObjectBase* rollback);
    void CompareAnimCurves(int32_t position, const char* name, const std::string& path, AnimationCurve* base,
                           AnimationCurve* rollback);
    void CompareCurveChannels(int32_t position, const char* name, const std::string& path,
                              AnimationCurveChannel* base, AnimationCurveChannel* rollback);
    void CompareCurvePoints(int32_t position, const char* name, const std::string& path, const CurvePoint* base,
                            const CurvePoint* rollback);

private:
    // Cells of either state already compared: shared values once.
    std::unordered_set<const RValue*> m_seen;
};

// Prints the report of the two blocks on the console.
void Rollback_DiffStates(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength);
