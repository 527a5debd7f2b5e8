#pragma once
// While a FileSizeLimit lives, a write of this process past the limit into any file fails with
// EFBIG (the signal that would end the process is ignored): a full disk for one test.
#include <csignal>
#include <sys/resource.h>

namespace qvtest {

struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    rlimit previous{};
    void (*handler)(int) = nullptr;
};

}  // namespace qvtest
