// The renderer's device start with every fallback, frames, viewport, transforms, scissor,
// full screen, lost devices and screenshots, on the offscreen driver.
//
// Sections:
//   start and fallbacks
//   frames, viewport and transforms
//   full screen and lost devices
//   screenshots and the back buffer
//   without a device
#include <filesystem>
#include "support/PipeGuard.h"
#include "support/RendererFixture.h"

namespace {

// These texts are compared whole against the log lines written by device creation and its
// fallbacks.
const char* kSoftwareFallback =
    "Required shader model is not supported by device, enabling SOFTWARE_VERTEXPROCESSING";
const char* kCreateFailed = "CreateDevice() failed";
const char* kSoftwareFailed = "CreateDevice() with SOFTWARE_VERTEXPROCESSING failed";
const char* kReferenceFailed = "CreateDevice() with SOFTWARE_VERTEXPROCESSING and D3DDEVTYPE_REF failed";
const char* kManagedSoftware = "Managed to CreateDevice() with SOFTWARE_VERTEXPROCESSING";
const char* kManagedReference =
    "Managed to CreateDevice() with SOFTWARE_VERTEXPROCESSING and D3DDEVTYPE_REF";

// --- start and fallbacks -------------------------------------------------------------------------
TEST_F(RendererTest, CreateRendererFillsTheInformationRecord) {
    // Open builds the renderer without starting a device, so the record holds its starting values
    // and GetDevice is null.
    Open();
    RendererInfo* info = renderer->GetInfo();
    EXPECT_EQ(info->frame_count, 0);
    EXPECT_EQ(info->triangle_count, 0);
    EXPECT_EQ(info->draw_count, 0);
    EXPECT_EQ(info->vram_bytes, 0);
    EXPECT_EQ(info->clear_stencil, 0);
    EXPECT_EQ(info->clear_colour, 0u);
    EXPECT_EQ(info->bone_index_scale, 1);
    EXPECT_EQ(info->clear_depth, 1.0f);
    EXPECT_TRUE(info->half_pixel_offset);
    EXPECT_EQ(info->name, "direct3d9");
    EXPECT_EQ(info->pixel_shader_extension, ".hlsl");
    EXPECT_EQ(info->vertex_shader_extension, ".hlsl");
    EXPECT_EQ(GetLauncherRenderer(), renderer);
    EXPECT_EQ(renderer->GetDevice(), nullptr);
    // Before the device starts, the mode is the one the window asks for.
    EXPECT_FALSE(renderer->IsFullscreen());
    // With no device started, the video mode width is still 0.
    EXPECT_EQ(renderer->GetVideoMode().width, 0);
}

TEST_F(RendererTest, BeforeInitFullScreenIsTheWindowsRequest) {
    Open(true);
    EXPECT_TRUE(renderer->IsFullscreen());
}

TEST_F(RendererTest, InitLogsTheCapabilitiesAndTheMode) {
    ASSERT_TRUE(Start());
    // The level-0 lines must be exactly these, in this order, and a clean start writes no level-1
    // or level-2 line.
    EXPECT_EQ(LinesAt(0), (std::vector<std::string>{
                              "Maximum vertex shader constants: 256",
                              "Supported VertexShaderVersion 3.0",
                              "Supported PixelShaderVersion 3.0",
                              "DirectX 9.0 renderer initialized",
                              "Video mode: 1024x768",
                          }));
    EXPECT_TRUE(LinesAt(1).empty());
    EXPECT_TRUE(LinesAt(2).empty());
    EXPECT_FALSE(renderer->IsFullscreen());
    EXPECT_EQ(renderer->GetVideoMode().width, 1024);
    EXPECT_EQ(renderer->GetVideoMode().height, 768);
    EXPECT_EQ(renderer->GetDisplayFormat(), D3DFMT_X8R8G8B8);
    // A clean start uses hardware vertex processing and reports pixel shader 2.0 support.
    EXPECT_EQ(renderer->GetBehaviourFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_TRUE(renderer->HasPixelShader20());

    const D3DPRESENT_PARAMETERS& p = renderer->GetDevice()->GetPresentParameters();
    EXPECT_TRUE(p.Windowed);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    // The start leaves the back buffer black.
    std::vector<std::uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), 1024u * 768u);
    // Masking with 0xFFFFFF drops the alpha byte, so only the colour must be black.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
}

TEST_F(RendererTest, ThePhoneWindowGivesItsClientSize) {
    // The second argument is the window's client size, and the logged mode follows it instead of
    // the 1024 x 768 default.
    ASSERT_TRUE(Start(false, {640, 768}));
    EXPECT_TRUE(framework.Logged(0, "Video mode: 640x768"));
}

TEST_F(RendererTest, FullScreenTakesTheScreenSize) {
    // In full screen the requested 640 x 768 is set aside, and the mode becomes display 0's
    // current size.
    ASSERT_TRUE(Start(true, {640, 768}));
    SDL_DisplayMode mode;
    SDL_GetCurrentDisplayMode(0, &mode);
    EXPECT_TRUE(renderer->IsFullscreen());
    EXPECT_EQ(renderer->GetVideoMode().width, mode.w);
    EXPECT_EQ(renderer->GetVideoMode().height, mode.h);
}

// settings is handed to UseSettings, and started is what Init must return. behaviour is the
// expected behaviour flags, checked in every case; type is the device type, checked only when
// started.
struct FallbackCase {
    const char* settings;
    bool fullscreen;
    bool started;
    // Lines expected in this order among the level-1 and level-2 lines.
    std::vector<std::string> warnings;
    DWORD behaviour;
    D3DDEVTYPE type;
};

// Each case runs the whole start path. E.g. with failcreate=2 the hardware and software attempts
// fail and the reference device is made, so the lines are created-failed, software-failed,
// managed-reference and the type is D3DDEVTYPE_REF.
TEST_F(RendererTest, EachCapabilityAndFailureSettingTakesItsFallback) {
    const FallbackCase cases[] = {
        {"novs11", false, true, {kSoftwareFallback}, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         D3DDEVTYPE_HAL},
        {"nops20", false, true, {"Pixel shaders 2.0 are not supported"},
         D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
        {"failcreate=1", false, true, {kCreateFailed, kManagedSoftware},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
        {"failcreate=2", false, true, {kCreateFailed, kSoftwareFailed, kManagedReference},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_REF},
        {"failcreate=3", false, false, {kCreateFailed, kSoftwareFailed, kReferenceFailed},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
        // Full screen refused: the three attempts fail, then the windowed retry starts.
        {"nofullscreen", true, true, {kCreateFailed, kSoftwareFailed, kReferenceFailed},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
        // All six attempts fail.
        {"failcreate=6", true, false,
         {kCreateFailed, kSoftwareFailed, kReferenceFailed, kCreateFailed, kSoftwareFailed,
          kReferenceFailed},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
        {"nod3d", false, false, {"Direct3DCreate failed"}, D3DCREATE_HARDWARE_VERTEXPROCESSING,
         D3DDEVTYPE_HAL},
        {"novs11,nops20", false, true, {kSoftwareFallback, "Pixel shaders 2.0 are not supported"},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DDEVTYPE_HAL},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.settings);
        // SCOPED_TRACE tags every failure with the case's settings. The log is cleared after the
        // settings are applied, so only this case's lines are compared.
        UseSettings(c.settings);
        framework.lines.clear();
        Open(c.fullscreen);
        EXPECT_EQ(renderer->Init(framework.window.get()), c.started);

        // Every line above level 0 is gathered in log order, so the expected list checks both
        // which warnings appear and their sequence.
        std::vector<std::string> warnings;
        for (const auto& l : framework.lines)
            if (l.level > 0)
                warnings.push_back(l.text);
        EXPECT_EQ(warnings, c.warnings);
        // Creation failures and the software fallback must be errors at level 2; the missing pixel
        // shader 2.0 is only a level-1 warning.
        for (const auto& l : framework.lines) {
            if (l.text == kSoftwareFallback || l.text.find("CreateDevice") != std::string::npos) {
                EXPECT_EQ(l.level, 2) << l.text;
            } else if (l.text == "Pixel shaders 2.0 are not supported") {
                EXPECT_EQ(l.level, 1);
            }
        }

        // The flags are checked even when Init fails: after every attempt fails they end on
        // software vertex processing, and nod3d never leaves hardware.
        EXPECT_EQ(renderer->GetBehaviourFlags(), c.behaviour);
        EXPECT_EQ(framework.Logged(0, "DirectX 9.0 renderer initialized"), c.started);
        // A started device must be windowed and must have logged the 1024 x 768 mode. This
        // includes the windowed retry after full screen is refused.
        if (c.started) {
            D3DDEVICE_CREATION_PARAMETERS creation;
            renderer->GetDevice()->GetCreationParameters(&creation);
            EXPECT_EQ(creation.DeviceType, c.type);
            EXPECT_EQ(creation.BehaviorFlags, c.behaviour);
            EXPECT_FALSE(renderer->IsFullscreen());
            EXPECT_TRUE(framework.Logged(0, "Video mode: 1024x768"));
        }
        // Each case gets a fresh renderer from Open, so the previous one is deleted and the
        // pointer cleared.
        delete renderer;
        renderer = nullptr;
    }
}

TEST_F(RendererTest, TheWindowedRetryLogsTheCapabilitiesAgain) {
    UseSettings("nofullscreen");
    ASSERT_TRUE(Start(true));
    // The refused full-screen start and the windowed retry each log the capabilities, but the
    // start line is logged only once.
    EXPECT_EQ(Count("Supported VertexShaderVersion 3.0"), 2);
    EXPECT_EQ(Count("DirectX 9.0 renderer initialized"), 1);
    // The screen-sized back buffer stays.
    SDL_DisplayMode mode;
    SDL_GetCurrentDisplayMode(0, &mode);
    // The retry keeps the screen-sized video mode chosen for full screen.
    EXPECT_EQ(renderer->GetVideoMode().width, mode.w);
}

TEST_F(RendererTest, SoftwareVertexProcessingStaysForLaterDevices) {
    // Init runs twice here. A single failed-create line shows the second device is made straight
    // away with software vertex processing, without trying hardware again.
    UseSettings("failcreate=1");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(renderer->Init(framework.window.get()));
    EXPECT_EQ(Count(kCreateFailed), 1);
    EXPECT_EQ(renderer->GetBehaviourFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(RendererTest, NoWindowMeansNoParameters) {
    Open();
    // A null window makes Init fail and write a level-2 line.
    EXPECT_FALSE(renderer->Init(nullptr));
    EXPECT_TRUE(framework.Logged(2, "No parameters passed to renderer"));
}

// --- frames, viewport and transforms -------------------------------------------------------------
TEST_F(RendererTest, BeginFrameCountsAndClearsToTheInformationRecord) {
    ASSERT_TRUE(Start());
    // BeginFrame adds one to frame_count and zeroes the per-frame draw and triangle counts.
    renderer->BeginFrame();
    RendererInfo* info = renderer->GetInfo();
    EXPECT_EQ(info->frame_count, 1);
    EXPECT_EQ(info->draw_count, 0);
    EXPECT_EQ(info->triangle_count, 0);
    DWORD fvf = 0;
    renderer->GetDevice()->GetFVF(&fvf);
    // BeginFrame leaves this vertex format set on the device.
    EXPECT_EQ(fvf, 0x135Eu);
    renderer->EndFrame();
    renderer->BeginFrame();
    EXPECT_EQ(renderer->GetInfo()->frame_count, 2);
    renderer->EndFrame();

    // The frame's clear uses the record's colour.
    info->clear_colour = 0x00336699;
    renderer->BeginFrame();
    renderer->EndFrame();
    info->clear_colour = 0;
    EXPECT_EQ(BackBuffer()[0] & 0xFFFFFF, 0x336699u);
}

TEST_F(RendererTest, ClearMapsTheEnginesFlags) {
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    renderer->BeginFrame();
    // Flag 4 clears the colour; pixel 5 of the top row takes 0xFF112233, alpha included.
    renderer->Clear(4, 0xFF112233, 1.0f, 0);
    EXPECT_EQ(BackBuffer()[5], 0xFF112233u);
    // Depth and stencil only: the colour stays.
    renderer->Clear(2 | 1, 0xFFFFFFFF, 0.5f, 3);
    EXPECT_EQ(BackBuffer()[5], 0xFF112233u);
    // Nothing at all: no call, no change.
    renderer->Clear(0, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(BackBuffer()[5], 0xFF112233u);
    // The clear keeps to the viewport.
    renderer->SetViewport({10, 10, 20, 20});
    renderer->Clear(4, 0xFF0000FF, 1.0f, 0);
    std::vector<std::uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[15 * 1024 + 15], 0xFF0000FFu);
    EXPECT_EQ(pixels[5 * 1024 + 5], 0xFF112233u);
    EXPECT_EQ(pixels[25 * 1024 + 25], 0xFF112233u);
    // The scene BeginFrame opened is ended on the device directly, not through EndFrame.
    device->EndScene();
}

TEST_F(RendererTest, ViewportAndScissorRoundTrip) {
    ASSERT_TRUE(Start());
    // The default viewport spans the whole 1024 x 768 back buffer.
    rect_t full = renderer->GetViewport();
    EXPECT_EQ(full.right, 1024);
    EXPECT_EQ(full.bottom, 768);
    // The rect is left, top, right, bottom and reads back unchanged; the device viewport keeps the
    // depth range 0 to 1.
    renderer->SetViewport({10, 20, 110, 220});
    rect_t v = renderer->GetViewport();
    EXPECT_EQ(v.left, 10);
    EXPECT_EQ(v.top, 20);
    EXPECT_EQ(v.right, 110);
    EXPECT_EQ(v.bottom, 220);
    D3DVIEWPORT9 vp;
    renderer->GetDevice()->GetViewport(&vp);
    EXPECT_EQ(vp.MinZ, 0.0f);
    EXPECT_EQ(vp.MaxZ, 1.0f);

    const rect_t scissor = {5, 6, 300, 400};
    // The second argument switches the device's scissor test. Passing null with false turns the
    // test off but keeps the last rectangle, as the final check shows.
    renderer->SetScissor(&scissor, true);
    rect_t s = renderer->GetScissor();
    EXPECT_EQ(s.left, 5);
    EXPECT_EQ(s.top, 6);
    EXPECT_EQ(s.right, 300);
    EXPECT_EQ(s.bottom, 400);
    DWORD on = 0;
    renderer->GetDevice()->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, 1u);
    renderer->SetScissor(nullptr, false);
    renderer->GetDevice()->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(renderer->GetScissor().right, 300);
}

TEST_F(RendererTest, TransformKindsOneTwoAndEveryOtherIsTheProjection) {
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    // matrix(base) gives 16 distinct values, base to base + 15, so any mix-up of transforms or
    // element order shows.
    auto matrix = [](float base) {
        std::vector<float> m(16);
        for (int i = 0; i < 16; ++i)
            m[i] = base + i;
        return m;
    };
    // stored reads the device's matrix back as 16 floats, row by row, the same layout matrix
    // produces.
    auto stored = [&](D3DTRANSFORMSTATETYPE state) {
        D3DMATRIX m;
        device->GetTransform(state, &m);
        return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
    };
    // Kind 1 sets the view and kind 2 texture stage 0; kind 0, 5 or any other sets the projection
    // and leaves the view as it was.
    renderer->SetTransform(1, matrix(100).data());
    EXPECT_EQ(stored(D3DTS_VIEW), matrix(100));
    renderer->SetTransform(2, matrix(200).data());
    EXPECT_EQ(stored(D3DTS_TEXTURE0), matrix(200));
    renderer->SetTransform(0, matrix(300).data());
    EXPECT_EQ(stored(D3DTS_PROJECTION), matrix(300));
    renderer->SetTransform(5, matrix(400).data());
    EXPECT_EQ(stored(D3DTS_PROJECTION), matrix(400));
    EXPECT_EQ(stored(D3DTS_VIEW), matrix(100));
    // A null matrix sets nothing, so the projection keeps matrix(400).
    renderer->SetTransform(3, nullptr);  // nothing
    EXPECT_EQ(stored(D3DTS_PROJECTION), matrix(400));

    std::vector<float> out(16);
    // GetTransform maps kinds the same way, so -7 reads the projection.
    renderer->GetTransform(-7, out.data());
    EXPECT_EQ(out, matrix(400));
    renderer->GetTransform(1, out.data());
    EXPECT_EQ(out, matrix(100));
}

// --- full screen and lost devices ----------------------------------------------------------------
TEST_F(RendererTest, SetFullscreenResetsTheDeviceOnceAndBack) {
    ASSERT_TRUE(Start());
    SDL_DisplayMode mode;
    SDL_GetCurrentDisplayMode(0, &mode);
    // A small viewport before the switch shows whether the device was reset, since a reset
    // restores the full back buffer.
    renderer->SetViewport({1, 2, 3, 4});
    EXPECT_TRUE(renderer->SetFullscreen(true));
    EXPECT_TRUE(renderer->IsFullscreen());
    EXPECT_EQ(renderer->GetVideoMode().width, mode.w);
    EXPECT_EQ(renderer->GetVideoMode().height, mode.h);
    // The reset returned the viewport to the whole back buffer.
    EXPECT_EQ(renderer->GetViewport().right, mode.w);

    renderer->SetViewport({1, 2, 3, 4});
    // The renderer is already full screen, so there is no reset and the viewport keeps its right
    // edge of 3.
    EXPECT_TRUE(renderer->SetFullscreen(true));  // already: nothing changes, no reset
    EXPECT_TRUE(renderer->IsFullscreen());
    EXPECT_EQ(renderer->GetViewport().right, 3);

    // Going back to windowed restores the 1024 x 768 mode. Asking for windowed again changes
    // nothing, and none of the switches logs an error.
    EXPECT_TRUE(renderer->SetFullscreen(false));
    EXPECT_FALSE(renderer->IsFullscreen());
    EXPECT_EQ(renderer->GetVideoMode().width, 1024);
    EXPECT_EQ(renderer->GetVideoMode().height, 768);
    EXPECT_TRUE(renderer->SetFullscreen(false));
    EXPECT_TRUE(LinesAt(2).empty());

    // Frames go on after the switches.
    renderer->BeginFrame();
    // After the switches the device still clears and presents, and 0xFF445566 shows, alpha
    // included, in pixel 0.
    renderer->Clear(4, 0xFF445566, 1.0f, 0);
    renderer->EndFrame();
    EXPECT_EQ(BackBuffer()[0], 0xFF445566u);
}

TEST_F(RendererTest, AltEnterSwitchesTheRenderer) {
    ASSERT_TRUE(Start());
    // HandleEvent gets left Alt with Return each time, toggling the renderer's full screen; Return
    // without a modifier changes nothing.
    VideoWindow* window = static_cast<VideoWindow*>(framework.window.get());
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    window->HandleEvent(e);
    EXPECT_TRUE(renderer->IsFullscreen());
    window->HandleEvent(e);
    EXPECT_FALSE(renderer->IsFullscreen());
    e.key.keysym.mod = KMOD_NONE;  // Enter alone
    window->HandleEvent(e);
    EXPECT_FALSE(renderer->IsFullscreen());
}

TEST_F(RendererTest, LostDeviceIsResetInEndFrame) {
    // With lostonce, the device reports lost at the first EndFrame, which resets it straight away;
    // the viewport back at 1024 shows the reset.
    UseSettings("lostonce");
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    renderer->SetViewport({0, 0, 10, 10});
    renderer->BeginFrame();
    renderer->EndFrame();  // lost here, and reset at once
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(renderer->GetViewport().right, 1024);
    EXPECT_TRUE(LinesAt(2).empty());

    renderer->BeginFrame();
    renderer->Clear(4, 0xFF00FF00, 1.0f, 0);
    renderer->EndFrame();
    // The first screenshot after the reset gets number 001 and holds the cleared green, without
    // alpha.
    renderer->Screenshot();
    ASSERT_TRUE(std::filesystem::exists("screenshots/d3d9_001.bmp"));
    EXPECT_EQ(Bitmap::Read("screenshots/d3d9_001.bmp").At(0, 0), 0x00FF00u);
}

TEST_F(RendererTest, ADeviceNotYetResettableWaitsForALaterFrame) {
    // The device here cannot be reset at the first EndFrame, so the viewport keeps its right edge
    // of 10 until the next frame's EndFrame resets it.
    UseSettings("lost=2,lostwait=1");
    ASSERT_TRUE(Start());
    Direct3DDevice9* device = renderer->GetDevice();
    renderer->SetViewport({0, 0, 10, 10});
    renderer->BeginFrame();
    renderer->EndFrame();  // lost, cannot be reset yet
    EXPECT_EQ(renderer->GetViewport().right, 10);
    renderer->BeginFrame();
    renderer->EndFrame();  // now it can
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(renderer->GetViewport().right, 1024);
}

TEST_F(RendererTest, AFailedResetIsLoggedAndLeavesNoBackBuffer) {
    // With the reset made to fail, EndFrame logs exactly one level-2 line, naming the failing
    // call, its error code and the renderer's source file.
    UseSettings("lostonce,failreset");
    ASSERT_TRUE(Start());
    renderer->BeginFrame();
    renderer->EndFrame();
    std::vector<std::string> errors = LinesAt(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("device->Reset(&present) returned D3DERR_INVALIDCALL at Renderer.cpp(", 0), 0u)
        << errors[0];
    // Frames and screenshots go on quietly without frame resources.
    renderer->BeginFrame();
    renderer->EndFrame();
    renderer->Screenshot();
    EXPECT_FALSE(std::filesystem::exists("screenshots/d3d9_001.bmp"));
    EXPECT_TRUE(std::filesystem::is_directory("screenshots"));
}

// --- screenshots and the back buffer -------------------------------------------------------------
TEST_F(RendererTest, ScreenshotReadsWhatWasDrawn) {
    // The 640 x 768 client size differs from the 1024 x 768 default, so the default cannot pass
    // for the picture's size.
    ASSERT_TRUE(Start(false, {640, 768}));
    renderer->BeginFrame();
    renderer->Clear(4, 0xFF204080, 1.0f, 0);
    // A distinct top-left corner, to see the rows come out the right way up.
    renderer->SetViewport({0, 0, 8, 4});
    renderer->Clear(4, 0xFFFF0000, 1.0f, 0);
    renderer->EndFrame();
    renderer->Screenshot();

    Bitmap b = Bitmap::Read("screenshots/d3d9_001.bmp");
    ASSERT_EQ(b.width, 640);
    ASSERT_EQ(b.height, 768);
    EXPECT_EQ(b.bits, 24);
    // The size is 54 header bytes plus 768 rows of 640 texels at 3 bytes each. A row is 1920
    // bytes, already a multiple of 4, so there is no padding.
    EXPECT_EQ(b.bytes.size(), 54u + 640u * 3u * 768u);
    // At counts rows from the top, so red at (0, 0) and (7, 3) and blue at (8, 3) and (0, 4) show
    // the file's rows come out in the right order.
    EXPECT_EQ(b.At(0, 0), 0xFF0000u);
    EXPECT_EQ(b.At(7, 3), 0xFF0000u);
    EXPECT_EQ(b.At(8, 3), 0x204080u);
    EXPECT_EQ(b.At(0, 4), 0x204080u);
    EXPECT_EQ(b.At(639, 767), 0x204080u);
}

// Draws a frame: a blue background with a red 8 x 4 corner at the top left, presented.
void DrawCornerFrame(Renderer* renderer, int width, int height) {
    // The full viewport is set before the first clear so a viewport left from an earlier frame
    // cannot shrink it, and it is restored before EndFrame.
    renderer->BeginFrame();
    renderer->SetViewport({0, 0, width, height});
    renderer->Clear(4, 0xFF204080, 1.0f, 0);
    renderer->SetViewport({0, 0, 8, 4});
    renderer->Clear(4, 0xFFFF0000, 1.0f, 0);
    renderer->SetViewport({0, 0, width, height});
    renderer->EndFrame();
}

// The device draws straight into a window that can hold its back buffer (the launcher's window
// has the depth, stencil and alpha, and this machine's swap keeps the presented picture), and
// into a framebuffer of its own when told to; reads after Present see the frame either way.
TEST_F(RendererTest, TheBackBufferIsTheWindowsOwnUnlessKeptOffscreen) {
    // Both ways run on the same 48 x 40 window. Three frames are drawn, so the read comes after
    // several Presents.
    for (const bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "offscreen" : "the window's own");
        UseSettings(offscreen ? "offscreen" : "");
        ASSERT_TRUE(Start(false, {48, 40}));
        // Without the offscreen setting, the device draws straight into the window.
        EXPECT_EQ(renderer->GetDevice()->DrawsIntoWindow(), !offscreen);
        for (int frame = 0; frame < 3; ++frame) DrawCornerFrame(renderer, 48, 40);
        const std::vector<std::uint32_t> pixels = BackBuffer();
        ASSERT_EQ(pixels.size(), 48u * 40u);
        // Pixels are indexed row * 48 + column, so (7, 3) is 3 * 48 + 7 and (47, 39) is 39 * 48 +
        // 47.
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixels[3 * 48 + 7] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(pixels[4 * 48] & 0xFFFFFF, 0x204080u) << "the fifth row is below the corner";
        EXPECT_EQ(pixels[39 * 48 + 47] & 0xFFFFFF, 0x204080u);
        // Each pass starts its own renderer.
        delete renderer;
        renderer = nullptr;
    }
}

// A window resized without a reset no longer fits the back buffer: the device goes on
// offscreen (scaled to the window at Present, as Direct3D does), and the renderer's reference
// to the back buffer reads the new frames.
TEST_F(RendererTest, AWindowResizedUnderTheDeviceMovesTheBackBufferOffscreen) {
    ASSERT_TRUE(Start(false, {64, 48}));
    Direct3DDevice9* device = renderer->GetDevice();
    ASSERT_TRUE(device->DrawsIntoWindow());
    // The window grows to 96 x 80 under the 64 x 48 back buffer, with no reset.
    SDL_SetWindowSize(static_cast<SDL_Window*>(framework.window->GetHandle()), 96, 80);
    DrawCornerFrame(renderer, 64, 48);
    // One presented frame is enough for the device to move off the window.
    EXPECT_FALSE(device->DrawsIntoWindow());
    DrawCornerFrame(renderer, 64, 48);
    renderer->Screenshot();
    ASSERT_TRUE(std::filesystem::exists("screenshots/d3d9_001.bmp"));
    const Bitmap b = Bitmap::Read("screenshots/d3d9_001.bmp");
    // The screenshot keeps the back buffer's 64 x 48, not the window's size, and its red corner
    // sits the right way up.
    ASSERT_EQ(b.width, 64);
    ASSERT_EQ(b.height, 48);
    EXPECT_EQ(b.At(0, 0), 0xFF0000u);
    EXPECT_EQ(b.At(7, 3), 0xFF0000u);
    EXPECT_EQ(b.At(8, 3), 0x204080u);
    EXPECT_EQ(b.At(63, 47), 0x204080u);
}

TEST_F(RendererTest, ScreenshotTakesTheFirstFreeNumber) {
    ASSERT_TRUE(Start(false, {64, 64}));
    std::filesystem::create_directory("screenshots");
    // Two numbers are taken, so the screenshot must skip them and take 003, leaving 001's content
    // untouched.
    std::ofstream("screenshots/d3d9_001.bmp") << "keep";
    std::ofstream("screenshots/d3d9_002.bmp") << "keep";
    renderer->Screenshot();
    EXPECT_TRUE(std::filesystem::exists("screenshots/d3d9_003.bmp"));
    std::ifstream first("screenshots/d3d9_001.bmp");
    std::string text;
    first >> text;
    EXPECT_EQ(text, "keep");  // never overwritten

    // A gap is filled first.
    std::filesystem::remove("screenshots/d3d9_002.bmp");
    renderer->Screenshot();
    EXPECT_GT(std::filesystem::file_size("screenshots/d3d9_002.bmp"), 54u);
}

// Names taken by something other than a file count as taken: the picture goes to the first free
// number, without waiting on a pipe or writing through a link, and each is left as it was.
TEST_F(RendererTest, ScreenshotPassesOverNamesThatAreNoFile) {
    ASSERT_TRUE(Start(false, {16, 16}));
    std::filesystem::create_directory("screenshots");
    using test::NotAFile;
    // Numbers 001 to 004 are each taken by a different kind of non-file, so 005 is the first free
    // one.
    const NotAFile kinds[] = {NotAFile::pipe, NotAFile::link_to_pipe, NotAFile::dev_null, NotAFile::folder};
    std::vector<std::string> pipes;
    for (size_t i = 0; i < std::size(kinds); ++i)
        pipes.push_back(test::MakeNotAFile(kinds[i], "screenshots/d3d9_00" + std::to_string(i + 1) + ".bmp"));
    // guard watches the pipes made above; its Released count must stay 0 for the screenshot to
    // count as not having waited on one.
    test::PipeGuard guard(pipes);
    renderer->Screenshot();
    EXPECT_EQ(guard.Released(), 0) << "the screenshot waited on a pipe";
    std::error_code error;
    // The error_code overload reports a missing file through error instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size("screenshots/d3d9_005.bmp", error);
    EXPECT_TRUE(!error && size > 54u) << "not written to the first free number";
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_TRUE(test::StillNotAFile(kinds[i], "screenshots/d3d9_00" + std::to_string(i + 1) + ".bmp"))
            << test::Describe(kinds[i]) << " was not left as it was";
}

TEST_F(RendererTest, ScreenshotNumbersGrowPast999) {
    ASSERT_TRUE(Start(false, {16, 16}));
    std::filesystem::create_directory("screenshots");
    // Names 001 to 999 are made as empty files. %03d pads to three digits, and the next number,
    // 1000, takes four.
    for (int n = 1; n <= 999; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "screenshots/d3d9_%03d.bmp", n);
        std::ofstream{name};
    }
    renderer->Screenshot();
    EXPECT_TRUE(std::filesystem::exists("screenshots/d3d9_1000.bmp"));
}

// --- without a device ----------------------------------------------------------------------------
TEST_F(RendererTest, EverythingIsQuietWithoutADevice) {
    // Open without Start, so every call below finds no device and does nothing. BeginFrame still
    // counts one frame, and SetFullscreen still returns true.
    Open();
    renderer->BeginFrame();
    renderer->Clear(7, 0, 1.0f, 0);
    renderer->SetViewport({0, 0, 1, 1});
    float m[16] = {};
    renderer->SetTransform(1, m);
    renderer->GetTransform(1, m);
    renderer->SetScissor(nullptr, true);
    renderer->EndFrame();
    renderer->Screenshot();
    EXPECT_TRUE(renderer->SetFullscreen(true));
    EXPECT_EQ(renderer->GetInfo()->frame_count, 1);
    EXPECT_FALSE(std::filesystem::exists("screenshots/d3d9_001.bmp"));
}

}  // namespace
