#include "net/ReadLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The epoll tag of the wake-up descriptor; connections count from 1.
constexpr uint64_t kWakeTag = 0;
constexpr int kEventsPerWait = 64;

} // namespace

ReadLoop& ReadLoop::Shared()
{
    static ReadLoop loop;
    return loop;
}

ReadLoop::ReadLoop()
    : epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      scratch_(std::make_unique_for_overwrite<uint8_t[]>(kScratchSize))
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { Run(); });
}

ReadLoop::~ReadLoop()
{
    stop_ = true;
    const uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
    ::close(epoll_);
}

uint64_t ReadLoop::Add(int fd, Reader& reader, Wait wait)
{
    std::unique_lock lock(mutex_, std::defer_lock);
    if (std::this_thread::get_id() != thread_.get_id())
        lock.lock();
    const uint64_t id = nextId_++;
    epoll_event event{};
    event.events = wait == Wait::Readable ? EPOLLIN : EPOLLOUT;
    event.data.u64 = id;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
        return 0;
    entries_[id] = {fd, &reader, wait};
    return id;
}

void ReadLoop::Remove(uint64_t id)
{
    // On the loop thread the lock is already held: the reader is removing
    // itself from inside its own call.
    std::unique_lock lock(mutex_, std::defer_lock);
    if (std::this_thread::get_id() != thread_.get_id())
        lock.lock();
    const auto found = entries_.find(id);
    if (found != entries_.end())
        Erase(found);
}

void ReadLoop::Erase(std::unordered_map<uint64_t, Entry>::iterator entry)
{
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry->second.fd, nullptr);
    entries_.erase(entry);
}

void ReadLoop::Run()
{
    epoll_event events[kEventsPerWait];
    while (!stop_) {
        const int ready = ::epoll_wait(epoll_, events, kEventsPerWait, -1);
        if (ready < 0 && errno != EINTR)
            return;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u64 != kWakeTag)
                Serve(events[i].data.u64);
        }
    }
}

void ReadLoop::Serve(uint64_t id)
{
    std::lock_guard lock(mutex_);
    // Removed meanwhile, perhaps by an earlier event of the same wait.
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return;
    // A writability wait is over at its first event, whatever the event.
    if (found->second.wait == Wait::Writable) {
        Reader& reader = *found->second.reader;
        Erase(found);
        return reader.OnWritable();
    }
    if (found->second.reader->OnReadable(scratch_.get(), kScratchSize))
        return;
    // Looked up again: the reader may have removed itself already.
    if (const auto over = entries_.find(id); over != entries_.end())
        Erase(over);
}
