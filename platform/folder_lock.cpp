#include "folder_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/file_descriptor.h"

namespace ruleweave {

// flock() has no timeout: a thread of its own waits in it, and where the
// wait is given up, lets go of the lock as soon as it gets it.
struct FolderLock::Waiter {
    explicit Waiter(int fd) : folder(fd) {}
    FileDescriptor folder;  // closing it releases the lock
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
};

FolderLock::FolderLock(const QString& folder, std::chrono::milliseconds wait) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    m_waiter = std::make_shared<Waiter>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    std::thread([waiter = m_waiter] {
        while (::flock(waiter->folder.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        const std::lock_guard<std::mutex> lock(waiter->mutex);
        waiter->done = true;
        if (waiter->abandoned) {
            waiter->folder = FileDescriptor(-1);
        }
        waiter->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(m_waiter->mutex);
    if (!m_waiter->ended.wait_for(lock, wait, [this] { return m_waiter->done; })) {
        m_waiter->abandoned = true;
        m_held = false;
    }
}

FolderLock::~FolderLock() {
    if (m_waiter && m_held) {
        const std::lock_guard<std::mutex> lock(m_waiter->mutex);
        m_waiter->folder = FileDescriptor(-1);
    }
}

}  // namespace ruleweave
