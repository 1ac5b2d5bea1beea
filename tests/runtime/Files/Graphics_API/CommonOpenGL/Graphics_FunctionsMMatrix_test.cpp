// Matrices: the builders on the examples of their rules, inversion, the
// product rules of the matrix array, view bounds at and around angle 0, the
// view recovered from matrices, and the frustum.
#include "support/GLDevice.h"

#include <cmath>
#include <cstring>

namespace {

// Treats the point as the row vector (x, y, z, 1), so the translation sits in elements 12 to 14.
// The result is left undivided: out[3] is the clip w, which the callers check or ignore.
void Transform(const Matrix& m, float x, float y, float z, float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = x * m.m[j] + y * m.m[4 + j] + z * m.m[8 + j] + m.m[12 + j];
}

// Compares exactly, with no tolerance, so a builder passes only if it wrote the identity itself
// and not something close to it.
bool IsIdentity(const Matrix& m) {
    Matrix id;
    Matrix_Identity(&id);
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != id.m[i]) return false;
    return true;
}

TEST(MatrixBuilders, TheBackBufferViewMapsTheRoomCornersToClipCorners) {
    Matrix view, projection;
    // The eye stands 16000 in front of depth 0, so with near 1 and far 32000 a point at z = 0 gets
    // the depth (16000 - 1) / (32000 - 1), the 15999 / 31999 expected below.
    const float eye[3] = {160, 120, -16000}, at[3] = {160, 120, 0}, up[3] = {0, 1, 0};
    Matrix_BuildLookAt(&view, eye, at, up);
    // The negative height turns y over: room y = 0 lies at -120 from the eye, and -120 * 2 / -240
    // = +1, the top of clip space. For x, -160 * 2 / 320 = -1.
    Matrix_BuildProjectionOrtho(&projection, 320, -240, 1, 32000);
    const Matrix vp = Matrix_MultiplyValue(view, projection);
    float c[4];
    Transform(vp, 0, 0, 0, c);
    EXPECT_NEAR(c[0], -1.0f, 1e-5);
    EXPECT_NEAR(c[1], 1.0f, 1e-5);
    EXPECT_NEAR(c[3], 1.0f, 1e-6);
    Transform(vp, 320, 240, 0, c);
    EXPECT_NEAR(c[0], 1.0f, 1e-5);
    EXPECT_NEAR(c[1], -1.0f, 1e-5);
    EXPECT_NEAR(c[2], 15999.0f / 31999.0f, 1e-5);  // depth within 0..1
}

TEST(MatrixBuilders, DegenerateProjectionsGiveTheIdentity) {
    struct Case { float a, b, n, f; };
    // One degenerate input a row: a first size of zero, a second size of zero, and near equal to
    // far. Each would divide by zero in a projection formula.
    const Case cases[] = {{0, 10, 1, 2}, {10, 0, 1, 2}, {10, 10, 5, 5}};
    for (const Case& c : cases) {
        Matrix m;
        Matrix_BuildProjectionPerspective(&m, c.a, c.b, c.n, c.f);
        EXPECT_TRUE(IsIdentity(m));
        Matrix_BuildProjectionOrtho(&m, c.a, c.b, c.n, c.f);
        EXPECT_TRUE(IsIdentity(m));
        Matrix_BuildProjectionPerspectiveFov(&m, c.a, c.b, c.n, c.f);
        EXPECT_TRUE(IsIdentity(m));
    }
    Matrix m;
    // Width 2, height 4, near 1, far 3: m[0] = 2 * 1 / 2 = 1, m[5] = 2 * 1 / 4 = 0.5, m[10] = 3 /
    // (3 - 1) = 1.5 and m[14] = -1 * 1.5. The 1 in m[11] copies the view z into w for the
    // perspective divide.
    Matrix_BuildProjectionPerspective(&m, 2, 4, 1, 3);
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[5], 0.5f);
    EXPECT_EQ(m.m[10], 1.5f);
    EXPECT_EQ(m.m[11], 1.0f);
    EXPECT_EQ(m.m[14], -1.5f);
    EXPECT_EQ(m.m[15], 0.0f);
}

TEST(MatrixBuilders, RotationAndInverse) {
    Matrix r;
    // With row vectors (1, 0) goes to (m[0], m[1]) = (0, -1), so a positive angle turns
    // anticlockwise on a screen whose y points down.
    Matrix_BuildRotationZ(&r, 90.0f);
    EXPECT_NEAR(r.m[1], -1.0f, 1e-6);
    EXPECT_NEAR(r.m[4], 1.0f, 1e-6);
    // Inversion works in place, so the rotation is copied first and stays available for the
    // product.
    Matrix inv = r;
    ASSERT_TRUE(Matrix_Invert(&inv));
    const Matrix product = Matrix_MultiplyValue(r, inv);
    Matrix id;
    Matrix_Identity(&id);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], id.m[i], 1e-6);

    Matrix singular = r;
    for (int j = 0; j < 4; ++j) singular.m[4 + j] = 0.0f;  // a zero row
    // The zero row makes the determinant 0. A refused inversion must leave its argument untouched
    // to the last bit, hence the copy and the memcmp instead of a tolerance.
    const Matrix kept = singular;
    EXPECT_FALSE(Matrix_Invert(&singular));
    EXPECT_EQ(std::memcmp(&kept, &singular, sizeof(Matrix)), 0);
}

TEST(ViewBounds, CarryTheMarginOnlyNearAngleZero) {
    // The centre is (60, 45). A quarter turn swaps the half sizes 50 and 25, giving 60 - 25 = 35
    // to 85 across and 45 - 50 = -5 to 95 down, with no margin added.
    GR_ComputeViewBounds(10, 20, 100, 50, 90);
    EXPECT_NEAR(g_CullBounds.left, 35, 1e-4);
    EXPECT_NEAR(g_CullBounds.top, -5, 1e-4);
    EXPECT_NEAR(g_CullBounds.right, 85, 1e-4);
    EXPECT_NEAR(g_CullBounds.bottom, 95, 1e-4);
    // This angle is small enough to count as 0: the rectangle is taken unrotated and grown by
    // 0.999 on each side.
    GR_ComputeViewBounds(10, 20, 100, 50, 0.0005f);
    EXPECT_FLOAT_EQ(g_CullBounds.left, 10 - 0.999f);
    EXPECT_FLOAT_EQ(g_CullBounds.bottom, 70 + 0.999f);
    // Just past the threshold the rotated form is used. The turn moves the left edge by only 25 *
    // sin(0.002 degrees), about 0.0009, so a value above 9.9 proves that the 0.999 margin is gone.
    GR_ComputeViewBounds(10, 20, 100, 50, 0.002f);
    EXPECT_GT(g_CullBounds.left, 9.9f);
    EXPECT_LT(g_CullBounds.left, 10.0f);
}

using MatrixArray = GLDeviceTest;

TEST_F(MatrixArray, ProjectionAloneKeepsWorldTimesViewAndTheWorldLeavesTheFrustumClean) {
    Matrix world;
    Matrix_BuildRotationZ(&world, 30.0f);
    GR_SetMatrix(MATRIX_WORLD, world);
    const Matrix worldView = g_Matrices[MATRIX_WORLD_VIEW];
    const uint32_t count = g_MatrixChangeCount;
    // Asking for the frustum rebuilds it and clears the dirty flag, so the flag seen after the
    // projection change can only come from that change.
    GR_GetViewFrustum();
    EXPECT_FALSE(g_FrustumDirty);
    Matrix projection;
    Matrix_BuildProjectionOrtho(&projection, 100, 100, 1, 100);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    // World times view does not depend on the projection, so it must be bit for bit the same. The
    // full product must be exactly that matrix times the new projection, in this order.
    EXPECT_EQ(std::memcmp(&worldView, &g_Matrices[MATRIX_WORLD_VIEW], sizeof(Matrix)), 0);
    const Matrix expected = Matrix_MultiplyValue(worldView, projection);
    EXPECT_EQ(std::memcmp(&expected, &g_Matrices[MATRIX_WORLD_VIEW_PROJECTION], sizeof(Matrix)), 0);
    EXPECT_TRUE(g_FrustumDirty);
    // One matrix set counts as one change, however many products are derived from it.
    EXPECT_EQ(g_MatrixChangeCount, count + 1);
    GR_GetViewFrustum();
    // The frustum is derived from view and projection. It was refreshed on the line before, so a
    // world change that marked it dirty would show here.
    GR_SetMatrix(MATRIX_WORLD, world);
    EXPECT_FALSE(g_FrustumDirty);
}

TEST_F(MatrixArray, TheViewIsRecoveredFromTheMatricesOfAView2D) {
    g_Graphics.verticalFlip = -1;  // a render target's projection keeps y down
    GR_SetView2D(40, 30, 320, 240, 0);
    g_Graphics.verticalFlip = 1;
    Matrix view = g_Matrices[MATRIX_VIEW], projection = g_Matrices[MATRIX_PROJECTION];
    // Wiped so that the values checked below must come from the matrices and cannot be left over
    // from GR_SetView2D.
    g_ViewRect = {0, 0, 0, 0, 0};
    GR_UpdateViewFromMatrices(view, projection, nullptr, nullptr);
    EXPECT_NEAR(g_ViewRect.x, 40, 1e-2);
    EXPECT_NEAR(g_ViewRect.y, 30, 1e-2);
    EXPECT_NEAR(g_ViewRect.width, 320, 1e-2);
    EXPECT_NEAR(g_ViewRect.height, 240, 1e-2);
    // Rounding can put a recovered angle of 0 slightly below zero, which wraps to just under 360,
    // so both ends are accepted.
    EXPECT_TRUE(g_ViewRect.angle < 0.01f || g_ViewRect.angle > 359.99f) << g_ViewRect.angle;

    // Inside the frustum: the room rectangle's centre; outside: a point left of it.
    const ViewFrustum* f = GR_GetViewFrustum();
    // A point is inside when no plane gives a negative distance. The p[2] term is left out because
    // the tested points lie at z = 0.
    auto inside = [f](float x, float y) {
        for (const auto& p : f->planes)
            if (p[0] * x + p[1] * y + p[3] < 0) return false;
        return true;
    };
    EXPECT_TRUE(inside(200, 150));
    EXPECT_FALSE(inside(20, 150));

    // A perspective projection: the whole room (1 x 1 without one).
    Matrix perspective;
    // A perspective view has no fixed rectangle to recover, so position and angle fall back to 0,
    // and at angle 0 the cull bounds carry the 0.999 margin again.
    Matrix_BuildProjectionPerspective(&perspective, 2, 2, 1, 10);
    GR_UpdateViewFromMatrices(view, perspective, nullptr, nullptr);
    EXPECT_EQ(g_ViewRect.x, 0.0f);
    EXPECT_EQ(g_ViewRect.angle, 0.0f);
    EXPECT_FLOAT_EQ(g_CullBounds.right, g_ViewRect.width + 0.999f);
}

}  // namespace
