#pragma once
// Jobs run at the same time: the first in the calling thread, each other in
// a thread of its own (in the calling thread too when no thread can be had),
// all of them finished before it returns.
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace tbl::detail {

// What each job threw (null for a job that did not), by job.
inline std::vector<std::exception_ptr> runSideBySide(const std::vector<std::function<void()>> &jobs)
{
    std::vector<std::exception_ptr> errors(jobs.size());
    const auto run = [&](size_t i) {
        try {
            jobs[i]();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    std::vector<size_t> here;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i > 0) {
            try {
                pool.emplace_back(run, i);
                continue;
            } catch (const std::system_error &) {
            }
        }
        here.push_back(i);
    }
    for (size_t i : here)
        run(i);
    for (std::thread &t : pool)
        t.join();
    return errors;
}

} // namespace tbl::detail
