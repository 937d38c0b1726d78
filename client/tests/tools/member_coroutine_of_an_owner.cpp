// Compiled by the client_owned_task_* tests: a member coroutine of a QObject
// returning QCoro::Task must not compile; as an OwnedTask it does.
#include "utils/owned_task.h"

#include <QCoroTimer>
#include <QObject>
#include <QTimer>

class Holder : public QObject {
public:
#ifdef AS_OWNED_TASK
    OwnedTask<int> wait()
#else
    QCoro::Task<int> wait()
#endif
    {
        QTimer timer;
        timer.start(1);
        co_await timer;
        co_return 1;
    }
};

int main()
{
    Holder holder;
    auto task = holder.wait();
    return 0;
}
