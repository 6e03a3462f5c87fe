#pragma once

class QApplication;

namespace velnor::shell {

// Makes the desktop's focus follow the pages for a screen reader. When a window's web view takes
// the keyboard focus (shown, activated again after another window closed), Qt names only the
// view's own widget, a nameless filler: the element focused in its page is named after it. A
// window that is not shown says nothing: a page made ready off screen focuses its field when it
// loads, and the engine would name that field as where the user is.
void follow_page_focus(QApplication& application);

}  // namespace velnor::shell
