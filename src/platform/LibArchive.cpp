/*
 * Resolves every function in the libarchive list on the first call and keeps the result in a
 * function-local static, so each later call returns the same table, or the same null, without
 * loading the library again.
 */
#include "platform/LibArchive.h"

#include <dlfcn.h>

namespace lumenprobe {

namespace {

LibArchiveFunctions* Load()
{
    void* library = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static LibArchiveFunctions functions;
    // One missing symbol makes the whole table unusable: Load then returns null rather than a
    // partly filled table.
    bool complete = true;
#define LUMENPROBE_LIBARCHIVE_RESOLVE(name)                                           \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));      \
    complete = complete && functions.name != nullptr;
    LUMENPROBE_LIBARCHIVE_FUNCTIONS(LUMENPROBE_LIBARCHIVE_RESOLVE)
#undef LUMENPROBE_LIBARCHIVE_RESOLVE
    // The library stays loaded for the life of the process.
    return complete ? &functions : nullptr;
}

}  // namespace

const LibArchiveFunctions* LibArchive()
{
    static const LibArchiveFunctions* const functions = Load();
    return functions;
}

}  // namespace lumenprobe
