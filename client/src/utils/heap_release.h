#pragma once

#include <QtGlobal>

// Gives the heap's freed pages back to the system once the program is idle
// after a large reply: the reply's bytes, its parsed document and the rows
// read from it are freed by then, but the C library keeps the pages they
// filled, so a walk over a few large lists would hold them all for good.
namespace HeapRelease {

// Replies at least this large schedule a release.
constexpr qint64 kLargeReply = 1 << 20;

// One release at the next turn of the event loop, however many are asked
// before it (no-op where the C library keeps no such pages).
void afterLargeReply(qint64 bytes);

// While one is held, a release waits for the turn after the last ends: a reply whose rows
// are read on the thread pool over several turns is released after them, not
// while the pool threads fill the heap (the release locks it and gives back
// pages they are about to take again).
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Releases now; the count of releases so far (tests).
void releaseNow();
int releases();

} // namespace HeapRelease
