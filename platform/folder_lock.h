#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace ruleweave {

// An exclusive lock on a folder, taken for a while: programs that save a
// settings file lock its folder, which stays the same while the file is
// replaced. The lock is waited for no longer than `wait`, so that a program
// holding it forever cannot hold this one up; where the folder cannot be
// opened, nothing is locked and held() is true all the same.
class FolderLock {
public:
    FolderLock(const QString& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when another program kept the lock for the whole wait.
    bool held() const { return m_held; }

private:
    struct Waiter;
    std::shared_ptr<Waiter> m_waiter;  // shared with the thread that waits
    bool m_held = true;
};

}  // namespace ruleweave
