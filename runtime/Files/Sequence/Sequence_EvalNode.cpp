// Evaluated track nodes: construction, marking and the matrix builder.
#include "Sequence/Sequence_EvalNode.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_Track.h"

#include <cmath>
#include <cstring>

namespace {
// One pointer serves all nodes: each constructor passes its address to InitNativeStruct together
// with the property rows.
CObjectBase* s_nodePrototype = nullptr;
}  // namespace

SequenceEvalNode::SequenceEvalNode() : SequenceBaseObject(OBJECT_KIND_EVAL_NODE) {
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceEvalNode_Rows(&rows);
    InitNativeStruct(&s_nodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype", table, rows);
}

bool SequenceEvalNode::Mark(uint32_t* bitmap, int32_t bitCount) {
    // A false from the base ends the call here, before any link is followed.
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    if (m_track) GC_MarkObject(m_track, false, this, nullptr);
    if (m_track && m_track->m_type == SEQ_TRACK_SEQUENCE && m_values.sequence)
        GC_MarkObject(m_values.sequence, false, this, nullptr);
    // Next and first child lead on to the siblings and children; each may be null.
    for (SequenceEvalNode* node : {m_next, m_parent, m_firstChild})
        if (node) GC_MarkObject(node, false, this, nullptr);
    return true;
}

void SequenceEvalNode::BuildMatrix(float matrix[16], float posX, float posY, float scaleX, float scaleY,
                                   float rotation, float originX, float originY) {
    Matrix m;
    std::memcpy(m.m, matrix, sizeof m.m);
    Matrix step, product;
    // Steps multiply on the right, so the origin point lands on the position. From the identity,
    // origin (8, 0), scale (2, 1), rotation 0 and position (100, 50) give m[12] = -8 * 2 + 100 =
    // 84, and x = 8 maps to 8 * 2 + 84 = 100.
    if (originX != 0.0f || originY != 0.0f) {
        Matrix_Identity(&step);
        step.m[12] = -originX;
        step.m[13] = -originY;
        Matrix_Multiply(&product, m, step);
        m = product;
    }
    Matrix_Identity(&step);
    step.m[0] = scaleX;
    step.m[5] = scaleY;
    Matrix_Multiply(&product, m, step);
    Matrix_BuildRotationZ(&step, rotation);
    // The roles of m and product swap here, so the output is never one of the operands.
    Matrix_Multiply(&m, product, step);
    Matrix_Identity(&step);
    step.m[12] = posX;
    step.m[13] = posY;
    Matrix_Multiply(&product, m, step);
    std::memcpy(matrix, product.m, sizeof product.m);
}

void Sequence_ForgetNodePrototypes() { s_nodePrototype = nullptr; }
