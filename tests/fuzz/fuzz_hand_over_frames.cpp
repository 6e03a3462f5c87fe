// Bytes on the single-instance socket from another process: read in one piece and one byte
// at a time, they must give the same messages, and each message decodes to a hand-over.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/single_instance/hand_over.h"
#include "services/single_instance/local_frame.h"

using velnor::shell::decode_hand_over;
using velnor::shell::take_frame;

namespace {

std::vector<QByteArray> drain(QByteArray& buffer) {
    std::vector<QByteArray> frames;
    while (auto frame = take_frame(buffer)) frames.push_back(*frame);
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QByteArray whole = bytes;
    const std::vector<QByteArray> at_once = drain(whole);

    QByteArray trickle;
    std::vector<QByteArray> byte_by_byte;
    for (char c : bytes) {
        trickle.append(c);
        for (QByteArray& frame : drain(trickle)) byte_by_byte.push_back(std::move(frame));
    }
    // An oversized length drops what was buffered, so the two readings may part only then.
    qsizetype accounted = whole.size();
    for (const QByteArray& frame : at_once) accounted += 4 + frame.size();
    if (accounted == bytes.size() && at_once != byte_by_byte) std::abort();
    for (const QByteArray& frame : at_once) (void)decode_hand_over(frame);
    return 0;
}
