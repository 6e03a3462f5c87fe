#pragma once

#include <optional>
#include <string_view>

namespace velnor::shell {

// How the windows' web views are drawn: Qt Quick's own choice (OpenGL on this platform), or its
// software adaptation.
enum class SceneGraph { QtDefault, Software };

// The variables with which a user names Qt Quick's back end; empty when unset.
struct SceneGraphEnvironment {
    std::string_view quick_backend;  // QT_QUICK_BACKEND, or its older name QMLSCENE_DEVICE
    std::string_view rhi_backend;    // QSG_RHI_BACKEND
};

// True for an OpenGL renderer that draws on the processor: Mesa's llvmpipe, softpipe and
// swrast ("Software Rasterizer").
[[nodiscard]] bool is_software_renderer(std::string_view gl_renderer);

// What the user named is kept. Otherwise software where the system's OpenGL renderer (absent
// when there is no OpenGL at all) is a software one: OpenGL drawn on the processor runs on the
// main thread and, while anything animates, starves the program's event loop.
[[nodiscard]] SceneGraph choose_scene_graph(const SceneGraphEnvironment& environment,
                                            std::optional<std::string_view> gl_renderer);

// Unless the user's environment names a back end, asks the system's OpenGL for its renderer and
// switches Qt Quick to software where `choose_scene_graph` says so. Runs once the GUI
// application exists and before the web engine starts, which reads the choice.
void apply_scene_graph_choice();

}  // namespace velnor::shell
