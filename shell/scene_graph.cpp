#include "scene_graph.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace velnor::shell {
namespace {

bool names_back_end(const SceneGraphEnvironment& environment) {
    return !environment.quick_backend.empty() || !environment.rhi_backend.empty();
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The renderer of the context that Qt makes for sharing as the application starts (the web
// engine needs it, so the program asks for it); nothing without OpenGL. Asking the context
// already made costs about a millisecond, making one of its own about six.
std::optional<std::string> system_gl_renderer() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface)) return std::nullopt;
    const auto* renderer =
        reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    std::optional<std::string> answer;
    if (renderer) answer = renderer;
    context->doneCurrent();
    return answer;
}

}  // namespace

bool is_software_renderer(std::string_view gl_renderer) {
    static constexpr std::array<std::string_view, 4> kSoftware = {"llvmpipe", "softpipe", "swrast",
                                                                  "software rasterizer"};
    const std::string renderer = lower(gl_renderer);
    return std::any_of(kSoftware.begin(), kSoftware.end(), [&](std::string_view name) {
        return renderer.find(name) != std::string::npos;
    });
}

SceneGraph choose_scene_graph(const SceneGraphEnvironment& environment,
                              std::optional<std::string_view> gl_renderer) {
    if (names_back_end(environment)) return SceneGraph::QtDefault;
    if (!gl_renderer || is_software_renderer(*gl_renderer)) return SceneGraph::Software;
    return SceneGraph::QtDefault;
}

void apply_scene_graph_choice() {
    QByteArray quick = qgetenv("QT_QUICK_BACKEND");
    if (quick.isEmpty()) quick = qgetenv("QMLSCENE_DEVICE");
    const QByteArray rhi = qgetenv("QSG_RHI_BACKEND");
    const SceneGraphEnvironment environment{std::string_view(quick.constData(), quick.size()),
                                            std::string_view(rhi.constData(), rhi.size())};
    // Asking OpenGL takes a millisecond or more; a named back end needs none.
    if (names_back_end(environment)) return;
    const std::optional<std::string> renderer = system_gl_renderer();
    if (choose_scene_graph(environment, renderer) == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace velnor::shell
