#pragma once

namespace backend::realtime {

// Sets the nice value of the calling thread alone (not its process). A lower
// value than the thread has needs the right to it (CAP_SYS_NICE or
// RLIMIT_NICE); without it the thread stays as it is and this returns false.
bool setThreadNice(int nice);

// The calling thread's nice value.
int threadNice();

} // namespace backend::realtime
