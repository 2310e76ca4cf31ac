#pragma once
// The program's heap at start: where every first touch of a page is costly (virtual machines),
// the first megabytes a program allocates while it builds its windows come in 2 MB pages.

#include <cstddef>

namespace zv {

// The size of the part of the heap set up for large pages.
inline constexpr std::size_t kStartHeapBytes = std::size_t(16) << 20;

// Once per process, before the first window is built: blocks up to 32 MB come from the heap
// (the window's backing store among them), the heap grows 16 MB at a time and keeps freed
// memory up to 64 MB, and its next 16 MB or so, from a 2 MB boundary no block has touched yet, may use 2 MB
// pages. Does nothing for a heap it does not know (another allocator, sanitizers). Answers whether the
// large-page part was set up.
bool PrepareStartHeap();

} // namespace zv
