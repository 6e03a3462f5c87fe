#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velnor::shell {

// How a message may take a screen reader's voice: a polite one waits its turn, an assertive one
// goes before the waiting polite ones.
enum class Urgency { Polite, Assertive };

// The messages of a window waiting to be spoken: assertive ones first, each urgency in the
// order they came.
class AnnouncementQueue {
  public:
    void add(const QString& text, Urgency urgency) {
        (urgency == Urgency::Assertive ? assertive_ : polite_).append(text);
    }
    [[nodiscard]] std::optional<QString> take() {
        QStringList& next = assertive_.isEmpty() ? polite_ : assertive_;
        if (next.isEmpty()) return std::nullopt;
        return next.takeFirst();
    }

  private:
    QStringList assertive_;
    QStringList polite_;
};

}  // namespace velnor::shell
