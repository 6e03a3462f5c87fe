#include "page_scripts.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <utility>

namespace velnor::shell {

// The scripts go to the profile, whose pages are all the program's own, and not to each page.
// Given to each page, Qt WebEngine 6.4 ran them again in a later window that the same renderer
// served, once more for windows closed before it (the bridge up to five times in one document
// over fifteen quick notes opened and closed); given to the profile, they run once a document.
// But the engine hands the profile's scripts to a render process host once, and a host outlives
// its process: the process it starts again after a crash gets none, so every page it serves from
// then on would have no bridge. From the first end of a render process on, the scripts go to
// each page instead; all of them run again harmlessly. A page's own scripts reach a new process
// only when they are given once its frame lives there (given while the process is gone, they are
// lost), so a page whose process ended first loads something small and then gets them anew.
PageScripts::PageScripts(QWebEngineProfile* profile, QList<QWebEngineScript> scripts)
    : profile_(profile), scripts_(std::move(scripts)) {
    profile_->scripts()->insert(scripts_);
}

void PageScripts::page_made(QWebEnginePage* page) {
    if (per_page_) page->scripts().insert(scripts_);
}

void PageScripts::renew(QWebEnginePage* page) {
    page->scripts().clear();
    page->scripts().insert(scripts_);
}

void PageScripts::process_ended() {
    if (std::exchange(per_page_, true)) return;
    // Every page of the program shares one render process (the engine runs one process per
    // site), so every other page has lost its process too and renews its scripts itself.
    profile_->scripts()->clear();
}

}  // namespace velnor::shell
