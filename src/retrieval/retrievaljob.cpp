#include "retrieval/retrievaljob.h"

#include "platform/events.h"

namespace tunetrawl {

QCoro::Task<int> runJob(RetrievalJob &job)
{
    if (!job.isFinished()) {
        Wakeup wake;
        wake.on(&job, &RetrievalJob::finished);
        job.start();
        if (!job.isFinished())
            co_await wake;
    }
    co_return job.errorCode();
}

} // namespace tunetrawl
