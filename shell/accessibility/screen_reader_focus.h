#pragma once

class QApplication;

namespace velnor::shell {

// Sends a screen reader the focus events that Qt's bridge leaves out for the pages; where the focus
// goes inside a page is the page's own affair. When a window's web view takes
// the keyboard focus (shown, activated again after another window closed), Qt names only the
// view's own widget, a nameless filler: the element focused in its page is named after it. A
// window that is not shown says nothing: a page made ready off screen focuses its field when it
// loads, and the engine would name that field as where the user is.
void install_screen_reader_focus(QApplication& application);

}  // namespace velnor::shell
