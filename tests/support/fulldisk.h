#pragma once

// A disk that fills up, for saves: while a FileSizeLimit lives, no file this
// process writes grows past the limit (RLIMIT_FSIZE). The process is set up
// as every program sets itself up at start (PrepareProcessForSaves), so a
// write past the limit fails with EFBIG as on a full disk.
#include "common/safefile.h"

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        PrepareProcessForSaves();
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
};

enum class ChildResult { Succeeded, Failed, Crashed };

// Runs save in a child process whose files cannot grow past bytes, so that
// nothing the save leaves behind in memory reaches the test.
inline ChildResult saveInChildWithFileSizeLimit(rlim_t bytes, const std::function<bool()> &save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const FileSizeLimit limit(bytes);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildResult::Crashed;
    return WEXITSTATUS(status) == 0 ? ChildResult::Succeeded : ChildResult::Failed;
}

} // namespace vt::test
