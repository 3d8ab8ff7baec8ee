#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "core/file_descriptor.h"

namespace ruleweave {

// Names a write leaves on the disk until it ends, recorded in the user's
// cache folder before they appear, so that what a killed program left is
// known at the next start: a temporary name is removed, and a kept copy of a
// file's old content is reported, never taken for one of the user's files.
//
// A record is held locked by the program writing, so another copy of the
// program starting meanwhile leaves it alone.
enum class LeftName {
    Temporary,  // new content on its way to the file's name
    KeptCopy,   // the file's old content, kept while the file is written in place
};

class WriteRecord {
public:
    // Records that `left` may appear, on the way to or from `target`, as the
    // file `leftFile` where it is given (see identify()). Nothing, with errno
    // set, where the cache folder takes no record.
    static std::optional<WriteRecord> create(LeftName kind, const std::string& left,
                                             const std::string& target,
                                             const struct stat* leftFile = nullptr);
    WriteRecord(WriteRecord&&) noexcept = default;
    WriteRecord& operator=(WriteRecord&&) noexcept = default;
    ~WriteRecord();

    // Adds the identity of the file under `left` once its content is whole
    // (its device, inode, size and time of change), so that it is recognised
    // as that file and not as one made since in its place. 0 or the errno.
    int identify(const struct stat& file);
    // The write is over: the record goes.
    void remove();

private:
    WriteRecord(FileDescriptor file, std::string path, LeftName kind, std::string left,
                std::string target);
    int store(const std::string& identity);

    FileDescriptor m_file;  // locked while the write runs
    std::string m_path;
    LeftName m_kind;
    std::string m_left;
    std::string m_target;
};

// The folder the records are kept in, and the one kept copies go to where a
// file's own folder takes no new file.
std::string writeRecordFolder();
std::string keptCopyFolder();

// Makes `folder` and the folders above it, each one only the user may enter
// where it is new. 0 or the errno.
int makeFolders(const std::string& folder);

struct KeptCopy {
    std::string copy;    // where the old content is
    std::string target;  // the file it was the content of
};

// At a start: the records of writes that never ended are settled. Temporary
// names that are still the files recorded are removed; kept copies that are
// still there are returned, for the user to be told. Records of writes still
// running in another copy of the program are left alone.
std::vector<KeptCopy> settleUnfinishedWrites();

// A random name part of `size` letters and digits.
std::string randomNamePart(std::size_t size);

}  // namespace ruleweave
