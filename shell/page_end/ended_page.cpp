#include "ended_page.h"

#include <span>
#include <string>

#include "content_policy.h"

namespace velnor::shell {
namespace {

// The colours of the program's dark theme, on the background every page starts on.
constexpr const char* kPage = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velnor</title>
<style>
  html { color-scheme: dark; }
  body {
    margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
    background: #%1; color: rgba(255, 255, 255, 0.9); font: 15px/1.5 system-ui, sans-serif;
  }
  main { max-width: 30em; padding: 24px; text-align: center; }
  h1 { font-size: 1.2em; margin: 0 0 0.5em; }
  p { margin: 0 0 1.5em; color: rgba(255, 255, 255, 0.7); }
  a {
    display: inline-block; padding: 0.5em 1.5em; border-radius: 6px;
    background: #f15a24; color: #1e1e1e; font-weight: 600; text-decoration: none;
  }
  a:hover { background: #d6722e; }
  a:focus-visible { outline: 2px solid rgba(255, 255, 255, 0.9); outline-offset: 2px; }
</style>
</head>
<body>
<main>
<h1>This window stopped working</h1>
<p>Its page ended three times within a minute, so Velnor stopped reloading it. An answer from the notes service that is too large to hold can cause this.</p>
<a href="%2">Try again</a>
</main>
</body>
</html>
)";

}  // namespace

QString ended_page_html(const QUrl& retry_url) {
    const QString page = QString::fromUtf8(kPage).arg(
        QString::number(VELNOR_PAGE_BACKGROUND, 16).rightJustified(6, QLatin1Char('0')),
        retry_url.toString(QUrl::FullyEncoded).toHtmlEscaped());
    const std::string policy = assets::content_security_policy(std::span<const std::string>{});
    // The page above has a head, so the policy always finds its place.
    return QString::fromStdString(*assets::with_policy_meta(page.toStdString(), policy));
}

}  // namespace velnor::shell
