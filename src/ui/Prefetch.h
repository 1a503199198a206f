#pragma once

// Asks the processor to start loading the memory at address; a hint without effect on results.
inline void prefetch(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
