// The workbook reader with a probe of its confinement: once the filter is on, and before it reads
// anything, it makes the call QV_READER_PROBE names. With "none" it makes none and reads as the
// reader does, so that a read that fails with a probe fails because of the call alone.
#include <QByteArray>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "maintenance/reader_confine.h"

namespace {

void Probe()
{
    const QByteArray call = qgetenv("QV_READER_PROBE");
    if (call == "open") {
        ::open("/etc/hostname", O_RDONLY);
    } else if (call == "create") {
        ::open("quorvel-reader-probe", O_WRONLY | O_CREAT, 0600);
    } else if (call == "socket") {
        ::socket(AF_UNIX, SOCK_STREAM, 0);
    } else if (call == "fork") {
        if (::fork() == 0)
            ::_exit(0);
    } else if (call == "exec") {
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        ::execv(argv[0], argv);
    } else if (call == "executable memory") {
        ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } else if (call == "write to another descriptor") {
        ::write(0, "x", 1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return RunWorkbookReader(argc, argv, &Probe);
}
