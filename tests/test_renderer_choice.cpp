// Which renderer a real window gets, from what SDL made and what OpenGL says
// it runs on, and how the loop keeps to 60 frames a second without vsync.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_pacer.h"
#include "engine/renderer_choice.h"

namespace {

struct ChoiceCase {
    const char* name;
    const char* hint;
    const char* renderer;
    const char* gl;
    bool software;
};

class RendererChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(RendererChoiceTable, SoftwareOnlyForACpuRasteriserNobodyAskedFor) {
    const ChoiceCase& c = GetParam();
    const RendererChoice r = choose_renderer(c.hint, c.renderer, c.gl);
    EXPECT_EQ(r.software, c.software);
    // The log line names what draws and, for a swap, what OpenGL was.
    ASSERT_FALSE(r.reason.empty());
    if (c.software) {
        EXPECT_EQ(r.reason.rfind("software", 0), 0u) << r.reason;
        EXPECT_NE(r.reason.find(c.gl), std::string::npos) << r.reason;
    } else {
        EXPECT_EQ(r.reason.rfind(c.renderer, 0), 0u) << r.reason;
    }
    if (*c.hint) {
        EXPECT_NE(r.reason.find(c.hint), std::string::npos) << r.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, RendererChoiceTable,
    ::testing::Values(
        ChoiceCase{"llvmpipe", "", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        ChoiceCase{"softpipe", "", "opengl", "softpipe", true},
        ChoiceCase{"swrast_on_gles", "", "opengles2", "Mesa swrast", true},
        ChoiceCase{"apple_software", "", "opengl", "Apple Software Renderer", true},
        ChoiceCase{"generic_software_rasterizer", "", "opengl", "Software Rasterizer", true},
        ChoiceCase{"capitals", "", "opengl", "LLVMPIPE", true},
        ChoiceCase{"intel_gpu", "", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        ChoiceCase{"amd_gpu", "", "opengles2", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", false},
        ChoiceCase{"nvidia_gpu", "", "opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        // No GL string to judge by: keep what SDL made.
        ChoiceCase{"gl_string_unreadable", "", "opengl", "", false},
        ChoiceCase{"not_opengl", "", "direct3d11", "", false},
        ChoiceCase{"already_software", "", "software", "", false},
        // Asked for by name: kept even on a CPU rasteriser.
        ChoiceCase{"asked_for_opengl", "opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)",
                   false},
        ChoiceCase{"asked_for_gles", "opengles2", "opengles2", "softpipe", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, HoldsSixtyOnAverageWhenSleepsOverrun) {
    // Frames of 5 ms, every sleep 1.5 ms longer than asked: the next frame is
    // still due on the 60 Hz grid, so the overruns do not add up.
    FramePacer p(1.0 / 60);
    double t = 0;
    const int frames = 600;
    for (int i = 0; i < frames; ++i) {
        t += 0.005;
        const double w = p.wait_after(t);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 1.0 / 60);
        if (w > 0) t += w + 0.0015;
    }
    EXPECT_NEAR(frames / t, 60.0, 0.5);
}

TEST(FramePacer, NeverWaitsBehindScheduleAndStartsAfreshAfterAStall) {
    FramePacer p(0.010);
    EXPECT_EQ(p.wait_after(1.000), 0);        // the first frame sets the grid
    EXPECT_NEAR(p.wait_after(1.004), 0.006, 1e-9);
    EXPECT_EQ(p.wait_after(1.025), 0);        // 5 ms late: no wait, catch up
    EXPECT_NEAR(p.wait_after(1.026), 0.004, 1e-9);
    // A stall of a second: no burst of frames to make up for it.
    EXPECT_EQ(p.wait_after(2.000), 0);
    EXPECT_NEAR(p.wait_after(2.003), 0.007, 1e-9);
}

TEST(FramePacer, TimeSkippedNeitherCountsAsLatenessNorRestartsTheGrid) {
    FramePacer p(0.010);
    EXPECT_EQ(p.wait_after(1.000), 0);
    // A frame of 4 ms that also spent 200 ms saving a picture: still on the
    // grid, shifted by the 200 ms.
    p.skip(0.200);
    EXPECT_NEAR(p.wait_after(1.204), 0.006, 1e-9);
    // 12 ms of frame plus 300 ms skipped: 2 ms late, made up by the next.
    p.skip(0.300);
    EXPECT_EQ(p.wait_after(1.522), 0);
    EXPECT_NEAR(p.wait_after(1.525), 0.005, 1e-9);
}

}  // namespace
