#include "realtime/thread_priority.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace backend::realtime {

bool setThreadNice(int nice)
{
    // on Linux a thread id names that thread alone
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), nice) == 0;
}

int threadNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    return errno == 0 ? nice : 0;
}

} // namespace backend::realtime
