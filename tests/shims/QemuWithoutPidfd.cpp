// Preloaded into the arm64 test programs that run under qemu-user (through QEMU_SET_ENV, so that only the
// emulated process sees it). Qt 6.4 starts a child with clone(CLONE_VM | CLONE_VFORK | CLONE_PIDFD) once
// waitid(P_PIDFD) says the kernel has pidfds; qemu 7.2's user mode passes that waitid through to the host
// kernel but refuses CLONE_PIDFD in clone with EINVAL, so every QProcess fails to start. Answering the probe
// with ENOSYS sends Qt down its fork-and-SIGCHLD path, which qemu runs. Drop once the emulator's user mode
// takes CLONE_PIDFD (Debian 12's qemu-user-static 7.2 does not).
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3 // Linux 5.4; glibc 2.36 does not name it
#endif

namespace {

// The programs this process starts are not emulated by this shim's choice: an arm64 child gets what its
// own environment says, and an amd64 one would only warn that it cannot load an arm64 library.
[[gnu::constructor]] void forgetThePreload()
{
    unsetenv("LD_PRELOAD");
    unsetenv("QEMU_SET_ENV");
}

} // namespace

extern "C" long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(arguments, long);
    va_end(arguments);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    using Syscall = long (*)(long, ...);
    static const auto realSyscall = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return realSyscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
