#include "utils/heap_release.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapRelease {

namespace {
bool g_scheduled = false;
int g_releases = 0;
int g_holds = 0;
bool g_waiting = false;  // a release asked for while held
} // namespace

Hold::Hold() { ++g_holds; }

Hold::~Hold()
{
    // at the next turn, after the rows' reader has gone on with them
    if (--g_holds == 0 && g_waiting) {
        g_waiting = false;
        afterLargeReply(kLargeReply);
    }
}

void releaseNow()
{
    g_scheduled = false;
    ++g_releases;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int releases() { return g_releases; }

void afterLargeReply(qint64 bytes)
{
    if (bytes < kLargeReply || g_scheduled || !QCoreApplication::instance())
        return;
    g_scheduled = true;
    // after the rows are read from the reply and its document is gone
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_holds > 0) {
            g_scheduled = false;
            g_waiting = true;
            return;
        }
        releaseNow();
    });
}

} // namespace HeapRelease
