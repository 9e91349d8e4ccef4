#include "ui/DetachedWork.h"

#include <QCoreApplication>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace vireska {

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool ending = false; // the application object is going: nothing more is handed to it
};

// Never destroyed: a thread still running when the program ends may use it.
Workers& TheWorkers()
{
    static auto* workers = new Workers;
    return *workers;
}

void WaitAsTheApplicationEnds()
{
    WaitForDetachedWork(std::chrono::seconds(1));
    Workers& workers = TheWorkers();
    const std::lock_guard lock(workers.mutex);
    workers.ending = true;
}

} // namespace

bool StartDetached(std::function<void()> work)
{
    static const bool registered = (qAddPostRoutine(WaitAsTheApplicationEnds), true);
    (void)registered;
    Workers& workers = TheWorkers();
    {
        const std::lock_guard lock(workers.mutex);
        ++workers.running;
    }
    try {
        std::thread([work = std::move(work), &workers] {
            try {
                work();
            } catch (...) { // the work's own errors are its to report; none may end the program
            }
            const std::lock_guard lock(workers.mutex);
            --workers.running;
            workers.idle.notify_all();
        }).detach();
        return true;
    } catch (const std::exception&) { // std::system_error, or no memory for the thread's state
        const std::lock_guard lock(workers.mutex);
        --workers.running;
        return false;
    }
}

void RunOnGuiThread(std::function<void()> task)
{
    Workers& workers = TheWorkers();
    // Under the lock, so that the application object cannot go meanwhile.
    const std::lock_guard lock(workers.mutex);
    if (!workers.ending && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task),
                                  Qt::QueuedConnection);
}

bool WaitForDetachedWork(std::chrono::milliseconds patience)
{
    Workers& workers = TheWorkers();
    std::unique_lock lock(workers.mutex);
    return workers.idle.wait_for(lock, patience, [&] { return workers.running == 0; });
}

} // namespace vireska
