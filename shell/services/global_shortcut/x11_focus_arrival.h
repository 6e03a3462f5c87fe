#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

namespace velnor::shell {

// Calls `arrived` each time the X server moves the keyboard focus into one of the program's
// windows, as Qt's connection hears it (Qt's windows are the only ones that report focus to it).
// The focus as Qt reports it is no sign: Qt takes a window for active before the server has
// moved the focus there.
class X11FocusArrival : public QAbstractNativeEventFilter {
  public:
    explicit X11FocusArrival(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    std::function<void()> arrived_;
};

}  // namespace velnor::shell
