// The device layer itself: Direct3D's rules that the renderer relies on.
#include <epoxy/gl.h>
#include "platform/DXErr.h"
#include "support/RendererFixture.h"

namespace {

using DeviceTest = RendererTest;

// Words are separated by commas. A repeated key keeps its last value, an unknown word such as
// bogus changes nothing, and an empty string leaves every setting at its default.
TEST(DeviceSettings, ParsesItsWords) {
    DeviceSettings s = DeviceSettings::Parse("novs11,nops20,failcreate=2,nofullscreen,lostonce,"
                                             "vsconst=96,lostwait=3,failreset,bogus,failcreate=x");
    EXPECT_TRUE(s.no_vs11);
    EXPECT_TRUE(s.no_ps20);
    EXPECT_EQ(s.fail_create, 1);  // the last word wins; a bad count means one
    EXPECT_TRUE(s.no_fullscreen);
    EXPECT_EQ(s.lost_at_present, 2);
    EXPECT_EQ(s.vs_constants, 96);
    EXPECT_EQ(s.lost_wait, 3);
    EXPECT_TRUE(s.fail_reset);
    EXPECT_FALSE(s.no_d3d);
    DeviceSettings none = DeviceSettings::Parse("");
    EXPECT_FALSE(none.no_vs11);
    // By default there are 256 vertex shader constants and no lost present.
    EXPECT_EQ(none.vs_constants, 256);
    EXPECT_EQ(none.lost_at_present, 0);
}

// Codes with the top bit set are written as unsigned hex and cast, since HRESULT is signed. A
// value the table does not know is named Unknown.
TEST(DXErr, NamesTheResultCodes) {
    EXPECT_STREQ(DXGetErrorString9(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x8876086Au)), "D3DERR_NOTAVAILABLE");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x8876017Cu)), "D3DERR_OUTOFVIDEOMEMORY");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x88760868u)), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x88760869u)), "D3DERR_DEVICENOTRESET");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x88760B59u)), "D3DXERR_INVALIDDATA");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x8007000Eu)), "E_OUTOFMEMORY");
    EXPECT_STREQ(DXGetErrorString9(static_cast<HRESULT>(0x80004005u)), "E_FAIL");
    EXPECT_STREQ(DXGetErrorString9(0x12345), "Unknown");
}

// The vsconst value is expected, unchanged, in the log once the renderer has started.
TEST_F(DeviceTest, VsConstantsSettingIsReported) {
    UseSettings("vsconst=96");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(registry.Logged(0, "Maximum vertex shader constants: 96"));
}

TEST_F(DeviceTest, RenderStatesStartAtDirect3DsDefaults) {
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_LIGHTING, TRUE}, {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_SCISSORTESTENABLE, FALSE}, {D3DRS_FOGEND, 0x3F800000},
        {D3DRS_ALPHABLENDENABLE, FALSE},
    };
    for (const Case& c : cases) {
        // Each state is read into a variable preset to 0xDEAD, so a Get that wrote nothing fails
        // the comparison.
        DWORD value = 0xDEAD;
        EXPECT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << c.state;
    }
    DWORD value;
    // Both ends of the range are refused: D3DRS_MAX is one past the last state, and -1 is below
    // the first.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRS_MAX), 1),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(-1), &value),
              D3DERR_INVALIDCALL);
    D3DMATRIX world;
    // The world transform starts as the identity; the test spot-checks a diagonal element, an
    // off-diagonal element and the last element.
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._11, 1.0f);
    EXPECT_EQ(world._12, 0.0f);
    EXPECT_EQ(world._44, 1.0f);
}

// Reset must return every render state to its default, and it is refused while a reference to the
// back buffer is held outside the device.
TEST_F(DeviceTest, ResetReturnsStatesToDefaultsAndNeedsTheBackBufferReleased) {
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The changed size is only offered to the refused Reset; the later resets come through the
    // renderer.
    D3DPRESENT_PARAMETERS p = device->GetPresentParameters();
    p.BackBufferWidth = 320;
    p.BackBufferHeight = 200;

    Direct3DSurface9* held = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &held), D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);  // the renderer's reference and ours
    held->Release();
    held = nullptr;
    // The renderer still holds its frame resource: release it as the renderer's reset does.
    renderer->SetFullscreen(true);
    // After the windowed reset, the cull mode that was set to none reads counter-clockwise again,
    // which is Direct3D's default.
    renderer->SetFullscreen(false);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
}

// EndScene outside a scene, a nested BeginScene and Present inside a scene are each refused. The
// balanced sequence then presents and leaves the device cooperative.
TEST_F(DeviceTest, SceneBracketsAndPresentFollowDirect3DsRules) {
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(), D3DERR_INVALIDCALL);  // inside a scene
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// The test closes the colour and depth masks through GL behind the device's back. Clear must still
// fill the buffer, then leave the masks closed and the scissor test off as it found them.
TEST_F(DeviceTest, ClearOpensTheWriteMasksAndKeepsThem) {
    ASSERT_TRUE(Start(false, {32, 32}));
    Direct3DDevice9* device = renderer->GetDevice();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(BackBuffer()[0], 0xFF808080u);
    GLboolean mask[4], depth;
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_FALSE(mask[0]);
    EXPECT_FALSE(depth);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Reopen the masks so that later GL work in the fixture writes again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

TEST_F(DeviceTest, ClearHonoursTheScissorTestAndRectangles) {
    ASSERT_TRUE(Start(false, {32, 32}));
    Direct3DDevice9* device = renderer->GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Rectangles exclude their right and bottom edges: the scissor covers pixels 4 to 7, so (5,5)
    // turns white while (3,3) and (8,8) stay black.
    RECT scissor = {4, 4, 8, 8};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // The rectangle covers rows 0 and 1 and columns 20 to 31, so (25,1) turns green and (25,2)
    // stays black.
    D3DRECT rect = {20, 0, 32, 2};
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    std::vector<std::uint32_t> p = BackBuffer();
    EXPECT_EQ(p[5 * 32 + 5], 0xFFFFFFFFu);
    EXPECT_EQ(p[3 * 32 + 3], 0xFF000000u);
    EXPECT_EQ(p[8 * 32 + 8], 0xFF000000u);
    EXPECT_EQ(p[1 * 32 + 25], 0xFF00FF00u);
    EXPECT_EQ(p[2 * 32 + 25], 0xFF000000u);
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ViewportOutsideTheBackBufferIsRefused) {
    ASSERT_TRUE(Start(false, {64, 48}));
    Direct3DDevice9* device = renderer->GetDevice();
    D3DVIEWPORT9 inside = {0, 0, 64, 48, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&inside), D3D_OK);
    D3DVIEWPORT9 wide = {1, 0, 64, 48, 0.0f, 1.0f};
    // An x of 1 plus a width of 64 ends at 65, past the 64-pixel back buffer.
    EXPECT_EQ(device->SetViewport(&wide), D3DERR_INVALIDCALL);
    // A negative origin from the renderer arrives as a huge unsigned number.
    renderer->SetViewport({-1, 0, 10, 10});
    // After the refused viewport, the renderer still reports the full 0 to 64 width.
    EXPECT_EQ(renderer->GetViewport().left, 0);
    EXPECT_EQ(renderer->GetViewport().right, 64);
}

TEST_F(DeviceTest, PresentShowsTheBackBufferTheRightWayUp) {
    ASSERT_TRUE(Start(false, {16, 16}));
    Direct3DDevice9* device = renderer->GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DRECT top_rows = {0, 0, 16, 4};
    device->Clear(1, &top_rows, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(device->Present(), D3D_OK);
    // The window's own framebuffer has its rows bottom first: the top rows are at the end.
    std::vector<std::uint32_t> window(16 * 16);
    // Read the window's front buffer, where Present put the image.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, 16, 16, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, window.data());
    // Point reads back at the back buffer and rebind the device's framebuffer, so the device's
    // later work lands where it expects.
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, device->GetBackBufferFramebuffer());
    // Index 15 x 16 starts the last stored row, which is the screen's top row cleared red. Index 0
    // is the bottom row, still blue. Alpha is masked off.
    EXPECT_EQ(window[15 * 16] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(window[0] & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
