// Loaded with LD_PRELOAD into a process under test: libsecret cannot be opened, as on a system without
// libsecret-1-0. qtkeychain opens it at run time, so its Secret Service backend is then gone and it falls
// back to what it has without it.
#include <cstring>
#include <dlfcn.h>

extern "C" void* dlopen(const char* file, int flags)
{
    using Open = void* (*)(const char*, int);
    static const Open realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strstr(file, "libsecret-1") != nullptr)
        return nullptr;
    return realOpen(file, flags);
}
