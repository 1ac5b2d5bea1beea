// The matrix array (view, projection, world and their two products), the
// rules that keep products and programs up to date, the 4 x 4 arithmetic and
// builders, the standard 2-D view, and what is derived from the view: the
// view rectangle, the culling bounds and the frustum planes.
//
// Sections: arithmetic; builders; the matrix array; the 2-D view; frustum.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"

#include <cmath>
#include <cstring>
#include <limits>

// Keeps the current view, projection and world matrices together with the products world * view
// (entry 3) and world * view * projection (entry 4). Vectors are rows multiplied from the left, so
// the left factor of a product acts first and the translation sits in m[12] to m[14]. A setter
// flushes batched vertices, stores its matrices, rebuilds the products that depend on them and
// then hands the array to the current shader. The 2-D functions build matrices and pass them
// through those setters, while GR_UpdateViewFromMatrices works the other way and derives a view
// rectangle from given matrices. Frustum planes are only marked stale by a change and are rebuilt
// when next asked for.
Matrix g_Matrices[5];
uint32_t g_MatrixChangeCount = 0;
// Raised when view or projection changes and lowered by GR_GetViewFrustum once the planes are
// rebuilt. A world change leaves it alone because the planes are taken from view * projection.
bool g_FrustumDirty = false;
ViewRect g_ViewRect = {0, 0, 0, 0, 0};
CullBounds g_CullBounds = {0, 0, 0, 0};
bool g_SpriteCullingOff = false;

namespace {

constexpr float kDegToRad = 0.017453292f;

// Until a view or projection is set, g_FrustumDirty stays false and callers get these planes: (0,
// 0, 1, 0) six times, which is satisfied wherever z >= 0.
ViewFrustum s_frustum = [] {
    ViewFrustum f{};
    for (auto& plane : f.planes) plane[2] = 1.0f;
    return f;
}();

// The vector must not have zero length: k would become infinite and the components NaN.
void Normalise(float v[3]) {
    const float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] *= k;
    v[1] *= k;
    v[2] *= k;
}

// out must be a different array from a and b, since each component is written before the later
// ones have read their inputs.
void Cross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Zero(Matrix* out) { std::memset(out->m, 0, sizeof(out->m)); }

}  // namespace

// ---------------------------------------------------------------------------
// Arithmetic.

void Matrix_Identity(Matrix* out) {
    Zero(out);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

// out must not be a or b, because cells are written while both inputs are still being read. With
// row vectors the result applies a first and then b.
void Matrix_Multiply(Matrix* out, const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                                a.m[4 * i + 3] * b.m[12 + j];
}

Matrix Matrix_MultiplyValue(const Matrix& a, const Matrix& b) {
    Matrix out;
    Matrix_Multiply(&out, a, b);
    return out;
}

// Inverts in place through the adjugate divided by the determinant. The cofactors go to a local
// array because every one of them reads the original cells. On a zero determinant it returns false
// and the matrix keeps its old contents.
bool Matrix_Invert(Matrix* matrix) {
    const float* m = matrix->m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first row, reusing the cofactors already stored in the first column of
    // inv.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) return false;
    const float k = 1.0f / det;
    for (int i = 0; i < 16; ++i) matrix->m[i] = inv[i] * k;
    return true;
}

// ---------------------------------------------------------------------------
// Builders.

void Matrix_BuildLookAt(Matrix* out, const float eye[3], const float at[3], const float up[3]) {
    // The z axis points from eye to target, so view-space depth grows away from the eye. eye and
    // at must differ, and up must not be parallel to that direction, or a zero vector reaches
    // Normalise.
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    Normalise(u);
    float x[3];
    Cross(x, u, z);
    Normalise(x);
    float y[3];
    Cross(y, z, x);
    Normalise(y);
    float* m = out->m;
    // The axes fill the columns, so multiplying a row vector by this matrix takes its dot product
    // with each axis. The last row moves the eye to the origin.
    m[0] = x[0]; m[1] = y[0]; m[2] = z[0]; m[3] = 0.0f;
    m[4] = x[1]; m[5] = y[1]; m[6] = z[1]; m[7] = 0.0f;
    m[8] = x[2]; m[9] = y[2]; m[10] = z[2]; m[11] = 0.0f;
    m[12] = -Dot(x, eye); m[13] = -Dot(y, eye); m[14] = -Dot(z, eye); m[15] = 1.0f;
}

// With row vectors, 90 degrees turns (1, 0) into (0, -1), that is, towards smaller y.
void Matrix_BuildRotationZ(Matrix* out, float degrees) {
    const float a = degrees * kDegToRad;
    Zero(out);
    out->m[0] = std::cos(a);
    out->m[1] = -std::sin(a);
    out->m[4] = std::sin(a);
    out->m[5] = std::cos(a);
    out->m[10] = 1.0f;
    out->m[15] = 1.0f;
}

void Matrix_BuildProjectionOrtho(Matrix* out, float width, float height, float znear, float zfar) {
    // Sizes or depths that would divide by zero give the identity instead; the perspective
    // builders follow the same rule.
    if (width == 0.0f || height == 0.0f || znear == zfar) return Matrix_Identity(out);
    Zero(out);
    out->m[0] = 2.0f / width;
    out->m[5] = 2.0f / height;
    // Depth becomes (z - znear) / (zfar - znear), so znear maps to 0 and zfar to 1.
    out->m[10] = 1.0f / (zfar - znear);
    out->m[14] = znear / (znear - zfar);
    out->m[15] = 1.0f;
}

namespace {
// Fills the depth and w cells shared by both perspective builders, which must have zeroed the
// matrix first. m[11] = 1 copies view z into w, and after the division by w, znear gives 0 and
// zfar gives 1. A non-zero m[11] is also how GR_UpdateViewFromMatrices recognises a perspective
// projection.
void PerspectiveDepth(Matrix* out, float znear, float zfar) {
    out->m[10] = zfar / (zfar - znear);
    out->m[11] = 1.0f;
    out->m[14] = -znear * zfar / (zfar - znear);
    out->m[15] = 0.0f;
}
}  // namespace

void Matrix_BuildProjectionPerspective(Matrix* out, float width, float height, float znear, float zfar) {
    if (width == 0.0f || height == 0.0f || znear == zfar) return Matrix_Identity(out);
    Zero(out);
    // width and height are measured on the near plane: x = width / 2 at z = znear gives x' = znear
    // and w = znear, which is the edge, 1.
    out->m[0] = 2.0f * znear / width;
    out->m[5] = 2.0f * znear / height;
    PerspectiveDepth(out, znear, zfar);
}

void Matrix_BuildProjectionPerspectiveFov(Matrix* out, float fov, float aspect, float znear, float zfar) {
    if (fov == 0.0f || aspect == 0.0f || znear == zfar) return Matrix_Identity(out);
    Zero(out);
    // fov is the full vertical angle in radians. An angle of pi / 2 gives a scale of about 1 in y,
    // and an aspect of 2 then halves the x scale to 0.5.
    const float s = 1.0f / std::tan(fov / 2.0f);
    out->m[5] = s;
    out->m[0] = s / aspect;
    PerspectiveDepth(out, znear, zfar);
}

// ---------------------------------------------------------------------------
// The matrix array.

void GR_GetMatrix(int32_t index, Matrix* out) {
    // An index outside 0 to 4 leaves *out untouched, so the caller must not count on it being
    // filled.
    if (index < 0 || index > 4) return;
    *out = g_Matrices[index];
}

namespace {
// Must run after the products are rebuilt, because the whole array is uploaded. The change count
// rises even when no shader is current and the upload is skipped.
void AfterMatrixChange() {
    if (Shader_GetCurrent() >= 0) Shader_UploadMatrices(g_Matrices);
    ++g_MatrixChangeCount;
}
}  // namespace

void GR_SetMatrix(int32_t index, const Matrix& matrix) {
    if (!g_Graphics.ready || index < 0 || index > 4) return;
    // Vertices already batched were meant for the old matrices, so they are drawn before anything
    // in the array changes.
    VertexBatch_Flush();
    g_Matrices[index] = matrix;
    // The projection is no factor of entry 3, so only entry 4 needs rebuilding here. View and
    // world feed entry 3, which must be rebuilt before entry 4 reads it.
    if (index == MATRIX_PROJECTION) {
        Matrix_Multiply(&g_Matrices[4], g_Matrices[3], g_Matrices[1]);
        // The front face depends on the target's vertical flip.
        GR_ApplyRenderState(RS_CULLMODE, static_cast<uint32_t>(g_RenderValues.cullMode));
    } else {
        Matrix_Multiply(&g_Matrices[3], g_Matrices[2], g_Matrices[0]);
        Matrix_Multiply(&g_Matrices[4], g_Matrices[3], g_Matrices[1]);
    }
    AfterMatrixChange();
    if (index == MATRIX_VIEW || index == MATRIX_PROJECTION) g_FrustumDirty = true;
}

// A null pointer keeps the matrix already in the array. Setting several at once costs a single
// flush and a single upload, where separate GR_SetMatrix calls would repeat both.
void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection) {
    if (!g_Graphics.ready) return;
    VertexBatch_Flush();
    if (view) g_Matrices[MATRIX_VIEW] = *view;
    if (projection) g_Matrices[MATRIX_PROJECTION] = *projection;
    if (world) g_Matrices[MATRIX_WORLD] = *world;
    if (view || projection) g_FrustumDirty = true;
    if (world || view) Matrix_Multiply(&g_Matrices[3], g_Matrices[2], g_Matrices[0]);
    Matrix_Multiply(&g_Matrices[4], g_Matrices[3], g_Matrices[1]);
    // Applied directly because the cull mode's value has not changed:
    // RenderStateManager::SetRenderState would return early and the new front face would not reach
    // GL.
    if (projection) GR_ApplyRenderState(RS_CULLMODE, static_cast<uint32_t>(g_RenderValues.cullMode));
    AfterMatrixChange();
}

void GR_FlagViewChanged() {}

// ---------------------------------------------------------------------------
// The 2-D view.

void GR_BuildView2D(float x, float y, float w, float h, float angle, Matrix* view, Matrix* projection) {
    // The camera sits over the centre of the rectangle, so a rotated view turns about its middle
    // and not about its corner.
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    const float radians = -angle * kDegToRad;
    // With the eye at z = -16000 and clip distances 1 and 32000, the visible room depths run from
    // -15999 to 16000.
    const float eye[3] = {cx, cy, -16000.0f};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(radians), std::cos(radians), 0.0f};
    Matrix_BuildLookAt(view, eye, at, up);
    // The sign of the height selects the vertical direction. With verticalFlip 1 and h = 600 the y
    // scale is -2 / 600, so the edge at smaller y lands at clip +1; with -1 that edge lands at
    // clip -1, which is GL row 0.
    Matrix_BuildProjectionOrtho(projection, w, -h * static_cast<float>(g_Graphics.verticalFlip), 1.0f, 32000.0f);
}

void GR_ComputeViewBounds(float x, float y, float w, float h, float angle) {
    // An unrotated view gets a margin of 0.999 on each side: 0, 0, 640, 480 becomes -0.999,
    // -0.999, 640.999, 480.999.
    if (std::fabs(angle) < 0.001f) {
        g_CullBounds = {x - 0.999f, y - 0.999f, x + w + 0.999f, y + h + 0.999f};
        return;
    }
    const float a = angle * kDegToRad;
    const float k = std::fabs(std::cos(a));
    const float s = std::fabs(std::sin(a));
    // Size of the upright box around the rotated rectangle, kept on the same centre. A 640 x 480
    // view at 0, 0 turned by 90 degrees gives W = 480 and H = 640, so the bounds are 80, -80, 560,
    // 560.
    const float W = k * w + s * h;
    const float H = s * w + k * h;
    g_CullBounds = {x + (w - W) / 2.0f, y + (h - H) / 2.0f, x + (w + W) / 2.0f, y + (h + H) / 2.0f};
}

void GR_SetView2D(float x, float y, float w, float h, float angle) {
    g_ViewRect = {x, y, w, h, angle};
    GR_ComputeViewBounds(x, y, w, h, angle);
    Matrix view, projection;
    GR_BuildView2D(x, y, w, h, angle, &view, &projection);
    GR_SetMatrices(nullptr, &view, &projection);
}

// Sets the matrices for drawing into a target without touching g_ViewRect or g_CullBounds, unlike
// GR_SetView2D. The bounds then still describe the earlier view, hence the flag raised at the end.
void GR_SetTargetView2D(float x, float y, float w, float h, float angle) {
    Matrix view, projection;
    GR_BuildView2D(x, y, w, h, angle, &view, &projection);
    GR_SetMatrix(MATRIX_VIEW, view);
    GR_FlagViewChanged();
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GR_FlagViewChanged();
    g_SpriteCullingOff = true;
}

namespace {
// Transforms a point with w taken as 1 and does no division by w, so it suits affine matrices
// only. Perspective projections have left GR_UpdateViewFromMatrices before it is used.
void Transform(float out[3], const Matrix& q, float x, float y, float z) {
    const float* m = q.m;
    out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
    out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
    out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}
float Distance(const float a[3], const float b[3]) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}
}  // namespace

void GR_UpdateViewFromMatrices(const Matrix& view, const Matrix& projection, const Matrix* inverseView,
                               const Matrix* inverseViewProjection) {
    if (projection.m[11] != 0.0f) {
        // A perspective projection: the whole room.
        float w = 1.0f, h = 1.0f;
        // Without a current room the rectangle falls back to 1 x 1.
        if (Run_Room != nullptr) {
            w = static_cast<float>(Run_Room->m_width);
            h = static_cast<float>(Run_Room->m_height);
        }
        g_ViewRect = {0.0f, 0.0f, w, h, 0.0f};
        g_CullBounds = {-0.999f, -0.999f, w + 0.999f, h + 0.999f};
        return;
    }
    Matrix vinv, q;
    if (inverseView) vinv = *inverseView;
    else {
        vinv = view;
        Matrix_Invert(&vinv);
    }
    if (inverseViewProjection) q = *inverseViewProjection;
    else {
        Matrix_Multiply(&q, view, projection);
        Matrix_Invert(&q);
    }
    float left[3], right[3], bottom[3], top[3];
    // The midpoints of the four clip-space edges are carried back into the room. Their distances
    // give the width and height whatever the rotation.
    Transform(left, q, -1.0f, 0.0f, 0.0f);
    Transform(right, q, 1.0f, 0.0f, 0.0f);
    Transform(bottom, q, 0.0f, -1.0f, 0.0f);
    Transform(top, q, 0.0f, 1.0f, 0.0f);
    const float width = Distance(left, right);
    const float height = Distance(bottom, top);
    // The last row of the inverse view is the camera position, which is the centre of the view;
    // half the size leads back to the corner.
    const float x = vinv.m[12] - width / 2.0f;
    const float y = vinv.m[13] - height / 2.0f;
    float d[3] = {top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]};
    Normalise(d);
    // Rounding can push the component just past 1 or -1, where acos would return NaN.
    float c = d[1] < -1.0f ? -1.0f : d[1] > 1.0f ? 1.0f : d[1];
    float angle = std::acos(c);
    const float twoPi = 6.2831855f;
    // acos covers only half a turn, so the sign of d[0] chooses the other half: d = (1, 0) gives
    // 90 degrees and d = (-1, 0) gives 270.
    if (d[0] < 0.0f) angle = twoPi - angle;
    angle = angle / twoPi * 360.0f;
    g_ViewRect = {x, y, width, height, angle};
    GR_ComputeViewBounds(x, y, width, height, angle);
}

// ---------------------------------------------------------------------------
// Frustum.

const ViewFrustum* GR_GetViewFrustum() {
    if (g_FrustumDirty) {
        Matrix m;
        Matrix_Multiply(&m, g_Matrices[MATRIX_VIEW], g_Matrices[MATRIX_PROJECTION]);
        // Column j dotted with a point (x, y, z, 1) is that point's clip coordinate j, so sums of
        // columns can serve directly as plane equations.
        auto col = [&m](int j, float out[4]) {
            out[0] = m.m[j];
            out[1] = m.m[4 + j];
            out[2] = m.m[8 + j];
            out[3] = m.m[12 + j];
        };
        float c0[4], c1[4], c2[4], c3[4];
        col(0, c0);
        col(1, c1);
        col(2, c2);
        col(3, c3);
        for (int i = 0; i < 4; ++i) {
            // Each plane restates one clip condition, such as x >= -w as c3 + c0 >= 0, so a point
            // inside gives no negative value on any of them. The near plane is c2 alone because
            // depth runs from 0 to w and not from -w.
            s_frustum.planes[0][i] = c3[i] + c0[i];
            s_frustum.planes[1][i] = c3[i] - c0[i];
            s_frustum.planes[2][i] = c3[i] - c1[i];
            s_frustum.planes[3][i] = c3[i] + c1[i];
            s_frustum.planes[4][i] = c2[i];
            s_frustum.planes[5][i] = c3[i] - c2[i];
        }
        for (auto& p : s_frustum.planes) {
            // Scaling all four numbers by the length of the normal turns the plane equation into a
            // true distance.
            const float sum = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            const float k = sum > 0.0f ? 1.0f / std::sqrt(sum) : std::numeric_limits<float>::infinity();
            for (float& v : p) v *= k;
        }
        g_FrustumDirty = false;
    }
    // Points at shared storage that a later call overwrites after a view or projection change;
    // copy it to keep the planes.
    return &s_frustum;
}
