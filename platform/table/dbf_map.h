#pragma once
// A read-only shared mapping of a table file, safe against the file being
// cut short by another program while it is mapped.
//
// Touching a page of a mapping that lies wholly past the end of its file
// raises SIGBUS. A process-wide handler catches it for the mappings made
// here: it puts a page of zeros over the faulting page and marks the
// mapping faulted, so the access completes (with zeros) instead of killing
// the process. A faulted mapping is never trusted again. Faults elsewhere
// go to the handler that was installed before ours.
//
// The bytes past the end of a file on its last page read as zeros without a
// fault; `covers` therefore proves a range whole by touching the page after
// the one holding the range's last byte: it is in the file only while the
// file still reaches past the range.
#include <QtGlobal>

namespace tbl::detail {

class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping() { unmap(); }
    FileMapping(const FileMapping &) = delete;
    FileMapping &operator=(const FileMapping &) = delete;

    // Maps the first `size` bytes of fd; false (and nothing mapped) when the
    // system refuses or every guarded slot is in use.
    bool map(int fd, qint64 size);
    void unmap();
    bool isMapped() const { return m_base != nullptr; }

    // Bytes at a file offset; only for ranges `usable` says yes to.
    const char *at(qint64 offset) const { return m_base + offset; }
    // The range [offset, offset + length) can be read through the mapping
    // and proved whole afterwards (there is a page of the file, as mapped,
    // after its last byte).
    bool usable(qint64 offset, qint64 length) const { return m_base && probeOffset(offset + length) < m_size; }
    // After reading [offset, offset + length): true when what was read is
    // the file's content, false when the file was cut short under it (the
    // bytes read may then be zeros; read them from the file instead).
    bool covers(qint64 offset, qint64 length) const;
    // The same proof for a range checked again and again (the records a
    // kept column stands on): the page to touch found once.
    struct Proof {
        const volatile char *probe = nullptr;
    };
    Proof proofOf(qint64 offset, qint64 length) const { return {m_base + probeOffset(offset + length)}; }
    bool covers(const Proof &proof) const;
    // A read at `offset` was made. Reads going forward through the file
    // make a run; once a run is long, the pages it has left behind are let
    // go (they stay in the system's cache, and read again when touched), so
    // that a scan of a big table does not keep the whole file resident.
    // A scan of its own (another thread's, say) keeps its run in a Run.
    struct Run {
        qint64 start = 0;
        qint64 end = 0;
    };
    //
    // Reads here and there (the rows of a series, a grid in another order)
    // make no run: after kScattered jumps away from the run, every page of
    // the mapping is let go at once, so that a long session of such reads
    // does not keep the pages of most of the file mapped either.
    void passed(qint64 offset)
    {
        if ((offset < m_run.end || offset > m_run.end + kRunGap) && ++m_jumps >= kScattered) {
            m_jumps = 0;
            letGoAll();
        }
        passed(m_run, offset);
    }
    void passed(Run &run, qint64 offset) const
    {
        if (offset < run.end || offset > run.end + kRunGap)
            run.start = offset;
        run.end = offset;
        if (run.end - run.start >= kRunDrop)
            dropBehind(run);
    }

    // The end of a run: every page it passed let go, as dropBehind lets go
    // of those behind it (a scan in several shares leaves none behind).
    void letGo(Run &run) const;

    // The range [offset, offset + length) is about to be read whole: its
    // pages are entered at once instead of one fault at a time (a hint: a
    // range the file no longer holds is left to fault as before).
    void willRead(qint64 offset, qint64 length) const;

private:
    static constexpr qint64 kRunGap = 1 << 20;
    static constexpr qint64 kRunDrop = 8 << 20;
    static constexpr qint64 kRunKeep = 1 << 20;
    static constexpr int kScattered = 256;
    void dropBehind(Run &run) const;
    void letGoAll() const;
    Run m_run;
    int m_jumps = 0;

    // The start of the page after the one holding byte end - 1 (pages are a
    // power of two long: a shift, not a division, on every read).
    qint64 probeOffset(qint64 end) const { return (((end - 1) >> m_pageShift) + 1) << m_pageShift; }
    char *m_base = nullptr;
    qint64 m_size = 0;
    qint64 m_page = 4096;
    int m_pageShift = 12;
    int m_slot = -1;
};

} // namespace tbl::detail
