#pragma once

#include <QList>
#include <QWebEngineScript>

class QWebEngineProfile;
class QWebEnginePage;

namespace velnor::shell {

// The page scripts of the program's windows (the bridge, then every service's scripts), and
// where they are given: to the profile while no render process has ended, to each page after.
class PageScripts {
  public:
    PageScripts(QWebEngineProfile* profile, QList<QWebEngineScript> scripts);

    // A page of a window was made.
    void page_made(QWebEnginePage* page);
    // A page has loaded in a new render process after its own ended.
    void renew(QWebEnginePage* page);
    // A page's render process ended: the scripts can no longer come from the profile.
    void process_ended();

  private:
    QWebEngineProfile* profile_;
    QList<QWebEngineScript> scripts_;
    bool per_page_ = false;
};

}  // namespace velnor::shell
