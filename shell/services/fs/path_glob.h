#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace velnor::shell {

// A glob over absolute paths, matched component by component and case-sensitively:
// "*", "?" and "[...]" stay inside one component; "**" as a whole component stands for
// any number of components, at least one when it ends the pattern, so "/a/**" admits
// everything below "/a" but not "/a" itself.
class PathGlob {
  public:
    // `literal_prefix` is taken as plain text (a resolved folder may hold "*" or "[");
    // `glob_rest` is the pattern text after it, possibly empty.
    PathGlob(const QString& literal_prefix, const QString& glob_rest);

    [[nodiscard]] bool matches(const QString& absolute_path) const;

  private:
    struct Segment {
        enum class Kind { Literal, Glob, AnyDepth } kind;
        QString text;
    };
    [[nodiscard]] bool match_from(size_t segment, const QStringList& parts, qsizetype part) const;

    std::vector<Segment> segments_;
};

// Whether a component holds a glob character.
[[nodiscard]] bool has_glob_characters(const QString& component);

// "*", "?" and "[set]" / "[!set]" / "[^set]" with ranges, within one component.
[[nodiscard]] bool match_component(QStringView pattern, QStringView text);

}  // namespace velnor::shell
