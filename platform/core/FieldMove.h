#pragma once
// Writing a text into a fixed field of another text, for QString and for code-page byte strings:
// start is 1-based, width 0 means the source's length; the target never grows.

#include <QtGlobal>
#include <algorithm>

namespace zv {

// Left-aligned into start .. start + width - 1, cut at the target's end.
template <typename Text>
void MoveLeftInto(const Text& source, Text& target, qsizetype width, qsizetype start) {
    if (start < 1 || width < 0)
        return;
    qsizetype n = width == 0 ? source.size() : width;
    n = std::min<qsizetype>(n, source.size());
    n = std::min<qsizetype>(n, target.size() - start + 1);
    for (qsizetype k = 0; k < n; ++k)
        target[start - 1 + k] = source.at(k);
}

// Right-aligned into the field, cut at the target's end.
template <typename Text>
void MoveRightInto(const Text& source, Text& target, qsizetype width, qsizetype start) {
    if (start < 1 || width < 0)
        return;
    const qsizetype w = width == 0 ? source.size() : width;
    const qsizetype fieldEnd = std::min<qsizetype>(start + w - 1, target.size());
    const qsizetype n = std::min<qsizetype>(source.size(), fieldEnd - start + 1);
    for (qsizetype k = 0; k < n; ++k)
        target[fieldEnd - 1 - k] = source.at(source.size() - 1 - k);
}

} // namespace zv
