#include "scene_graph.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "case_name.h"

using velnor::shell::choose_scene_graph;
using velnor::shell::SceneGraph;
using velnor::shell::SceneGraphEnvironment;

namespace {

struct RendererCase {
    const char* name;
    SceneGraphEnvironment environment;
    std::optional<std::string_view> renderer;  // absent: no OpenGL at all
    SceneGraph expected;
};

class SceneGraphChoice : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SceneGraphChoice, IsSoftwareOnlyWhereOpenGlDrawsOnTheProcessor) {
    EXPECT_EQ(choose_scene_graph(GetParam().environment, GetParam().renderer), GetParam().expected);
}

constexpr SceneGraphEnvironment kNothingNamed{};

INSTANTIATE_TEST_SUITE_P(
    Renderers, SceneGraphChoice,
    ::testing::Values(
        RendererCase{"llvmpipe", kNothingNamed, "llvmpipe (LLVM 15.0.6, 256 bits)",
                     SceneGraph::Software},
        RendererCase{"older llvmpipe", kNothingNamed,
                     "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", SceneGraph::Software},
        RendererCase{"softpipe", kNothingNamed, "softpipe", SceneGraph::Software},
        RendererCase{"swrast", kNothingNamed, "Software Rasterizer", SceneGraph::Software},
        RendererCase{"no OpenGL", kNothingNamed, std::nullopt, SceneGraph::Software},
        RendererCase{"Intel", kNothingNamed, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                     SceneGraph::QtDefault},
        RendererCase{"AMD", kNothingNamed, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                     SceneGraph::QtDefault},
        RendererCase{"NVIDIA", kNothingNamed, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2",
                     SceneGraph::QtDefault},
        RendererCase{"virgl", kNothingNamed, "virgl (Intel(R) UHD Graphics 620)",
                     SceneGraph::QtDefault},
        // Whatever the user names stays: Qt reads the variables itself.
        RendererCase{"QT_QUICK_BACKEND set", {"software", ""}, "llvmpipe", SceneGraph::QtDefault},
        RendererCase{
            "QT_QUICK_BACKEND=rhi on llvmpipe", {"rhi", ""}, "llvmpipe", SceneGraph::QtDefault},
        RendererCase{"QSG_RHI_BACKEND set", {"", "opengl"}, std::nullopt, SceneGraph::QtDefault}),
    [](const auto& info) { return velnor::test::case_name(info.index, info.param.name); });

}  // namespace
