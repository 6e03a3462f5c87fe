#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

namespace velnor::shell {

// Calls `arrived` each time the X server moves the keyboard focus into one of the program's
// windows, as Qt's connection hears it (Qt's windows are the only ones that report focus to it).
// Qt's own focus window is no sign of it: under mutter Qt reports the new window active some
// 8 ms before the server has moved the focus there, and keys let go then reach the old window.
class X11FocusArrival : public QAbstractNativeEventFilter {
  public:
    explicit X11FocusArrival(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    std::function<void()> arrived_;
};

}  // namespace velnor::shell
