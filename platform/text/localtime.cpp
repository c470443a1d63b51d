#include "platform/text/localtime.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>

namespace text {

void fixLocalTimeZone()
{
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_acquire))
        return;
    static std::mutex m;
    const std::lock_guard<std::mutex> lock(m);
    if (done.load(std::memory_order_relaxed))
        return;
    if (std::getenv("TZ") == nullptr && ::access(kSystemZoneFile, R_OK) == 0) {
        // The file as it is now (the C library may hold an older read of
        // it, which the name alone would keep), then the name.
        ::tzset();
        const std::string name = std::string(":") + kSystemZoneFile;
        ::setenv("TZ", name.c_str(), 0);
        ::tzset();
    }
    done.store(true, std::memory_order_release);
}

} // namespace text
