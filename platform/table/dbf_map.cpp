/*
 * Maps table files read-only and lets reads survive the file shrinking underneath them. map()
 * claims a slot in a process-wide table and publishes the address range there; the SIGBUS handler
 * looks a faulting address up in that table, patches the page with zeros and marks the slot.
 * Readers use the bytes first and call covers() afterwards, which looks at that mark. The
 * remaining methods only advise the kernel which pages to drop or load, so they never change what
 * a read returns.
 */
#include "platform/table/dbf_map.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tbl::detail {

namespace {

// The guarded mappings, read by the signal handler: plain atomics only.
struct Slot {
    std::atomic<char *> base{nullptr};
    std::atomic<qint64> size{0};
    std::atomic<int> faulted{0};
    // Claims the slot; the handler ignores it and goes by base alone.
    std::atomic<bool> taken{false};
};
constexpr int kSlots = 256;
Slot g_slots[kSlots];
struct sigaction g_previous;

void onBusError(int sig, siginfo_t *info, void *context)
{
    char *addr = static_cast<char *>(info->si_addr);
    const long page = ::sysconf(_SC_PAGESIZE);
    for (Slot &s : g_slots) {
        char *base = s.base.load(std::memory_order_acquire);
        if (!base || addr < base || addr >= base + s.size.load(std::memory_order_relaxed))
            continue;
        // Rounds down to the page: with 4096-byte pages, a fault 10000 bytes in patches the page
        // at 8192.
        char *at = base + ((addr - base) / page) * page;
        // Zeros over the page, so that the faulting read completes.
        if (::mmap(at, size_t(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        s.faulted.store(1, std::memory_order_release);
        return;
    }
    // Not ours: as if we had never been here.
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler == SIG_DFL || g_previous.sa_handler == SIG_IGN) {
        // The faulting access runs again under the default action.
        ::sigaction(SIGBUS, &g_previous, nullptr);
    } else {
        g_previous.sa_handler(sig);
    }
}

void installHandler()
{
    // Installing twice would save our own handler as g_previous, and a foreign fault would then
    // call itself without end.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = onBusError;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &g_previous);
    });
}

} // namespace

bool FileMapping::map(int fd, qint64 size)
{
    unmap();
    m_page = ::sysconf(_SC_PAGESIZE);
    m_pageShift = 0;
    while ((qint64(1) << (m_pageShift + 1)) <= m_page)
        ++m_pageShift;
    m_page = qint64(1) << m_pageShift;
    if (size <= 0 || sizeof(void *) < 8)
        return false;
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        bool expected = false;
        // The atomic exchange keeps two threads from claiming the same slot.
        if (g_slots[i].taken.compare_exchange_strong(expected, true))
            slot = i;
    }
    if (slot < 0)
        return false;
    installHandler();
    void *p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        g_slots[slot].taken.store(false);
        return false;
    }
    Slot &s = g_slots[slot];
    s.faulted.store(0);
    s.size.store(size);
    // Published last: a handler that sees this base also sees its size and the cleared mark.
    s.base.store(static_cast<char *>(p), std::memory_order_release);
    m_base = static_cast<char *>(p);
    m_size = size;
    m_slot = slot;
    return true;
}

void FileMapping::unmap()
{
    if (!m_base)
        return;
    Slot &s = g_slots[m_slot];
    // Withdrawn before munmap, since the system may reuse the addresses at once; taken is cleared
    // last, so nobody claims a half-reset slot.
    s.base.store(nullptr, std::memory_order_release);
    ::munmap(m_base, size_t(m_size));
    s.size.store(0);
    s.taken.store(false, std::memory_order_release);
    m_base = nullptr;
    m_size = 0;
    m_slot = -1;
    m_run = {};
    m_jumps = 0;
}

void FileMapping::dropBehind(Run &run) const
{
    const qint64 from = run.start / m_page * m_page;
    // With a run from 0 to 8 MiB this drops the first 7 MiB; start moves to 7 MiB, so the next
    // drop comes at 15 MiB.
    const qint64 to = (run.end - kRunKeep) / m_page * m_page;
    if (to > from)
        ::madvise(m_base + from, size_t(to - from), MADV_DONTNEED);
    run.start = to;
}

void FileMapping::letGo(Run &run) const
{
    if (!m_base || run.end <= run.start)
        return;
    const qint64 from = run.start / m_page * m_page;
    const qint64 to = std::min(m_size, run.end) / m_page * m_page;
    if (to > from)
        ::madvise(m_base + from, size_t(to - from), MADV_DONTNEED);
    // Empties the run, so a second call does nothing.
    run.start = run.end;
}

void FileMapping::letGoAll() const
{
    if (m_base)
        ::madvise(m_base, size_t(m_size), MADV_DONTNEED);
}

void FileMapping::willRead(qint64 offset, qint64 length) const
{
#ifdef MADV_POPULATE_READ
    // madvise wants a page-aligned start; its result is ignored because the pages can still fault
    // in singly.
    const qint64 from = offset / m_page * m_page;
    const qint64 to = std::min(m_size, offset + length);
    if (m_base && to > from)
        ::madvise(m_base + from, size_t(to - from), MADV_POPULATE_READ);
#else
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

bool FileMapping::covers(qint64 offset, qint64 length) const
{
    return covers(proofOf(offset, length));
}

// Needs a live mapping, as m_slot is -1 otherwise. The mark belongs to the whole mapping and stays
// until the slot is mapped anew, so one fault fails every later check.
bool FileMapping::covers(const Proof &proof) const
{
    // The reads of the range happen before the probe, and the probe before
    // the look at the flag: a fault during either has set it by then.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_acquire);
    (void)*proof.probe;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return g_slots[m_slot].faulted.load(std::memory_order_acquire) == 0;
}

} // namespace tbl::detail
