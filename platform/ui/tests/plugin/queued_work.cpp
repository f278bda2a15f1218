// A plug-in whose worker queues work for the UI thread, as a plug-in's
// collection hands its reply over: the host may free the library before the
// work is taken from the queue.

#include <memory>
#include <thread>

#include "platform/export.h"
#include "platform/ui/messages.h"

namespace {

using Record = void (*)(int);

// Records when the last copy of the work goes: its code is this library's.
struct Held {
    Record record;
    ~Held() { record(20); }
};

}  // namespace

// The worker has ended when this returns; the work it posted records 2 when it
// runs, and 20 when it is destroyed.
extern "C" PLATFORM_API void PostFromWorker(Record record) noexcept {
    std::thread worker([record] {
        std::shared_ptr<Held> held(new Held{record});
        platform::ui::RunOnUiThread([held] { held->record(2); });
    });
    worker.join();
}
