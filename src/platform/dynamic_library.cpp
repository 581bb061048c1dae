/*
 * Owns one dlopen handle. The constructor loads the library with every symbol bound at once and
 * kept local, and Symbol and Path query the handle. Unload, run by the destructor and by move
 * assignment, closes the handle and nulls it, so a moved-from owner closes nothing. dlerror is
 * cleared before each load and each lookup so that a stale text from an earlier failure is not
 * reported.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace platform {

namespace {

// dlerror's text of the last failure (it is per thread), or a fallback.
std::string LastLoaderError(const std::string& fallback) {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : fallback;
}

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& fileName, Unloading unloading) : fileName_(fileName) {
    ::dlerror();
    // RTLD_NODELETE lets dlclose drop the handle while the code stays mapped for threads still
    // running in it.
    const int keep = unloading == Unloading::AtProcessEnd ? RTLD_NODELETE : 0;
    // RTLD_LOCAL keeps the library's symbols from being used to resolve libraries loaded later.
    handle_ = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | keep);
    if (handle_ == nullptr) {
        throw LibraryError(LastLoaderError("cannot load " + fileName));
    }
}

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : fileName_(std::move(other.fileName_)), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        fileName_ = std::move(other.fileName_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void* DynamicLibrary::Symbol(const std::string& name) const {
    if (handle_ == nullptr) {
        throw LibraryError("no library loaded for symbol " + name);
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name.c_str());
    if (address == nullptr) {
        throw LibraryError(LastLoaderError(fileName_ + ": no symbol " + name));
    }
    return address;
}

std::string DynamicLibrary::Path() const {
    link_map* map = nullptr;
    if (handle_ == nullptr || ::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        throw LibraryError(LastLoaderError("no path of " + fileName_));
    }
    return map->l_name;
}

void DynamicLibrary::Unload() noexcept {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace platform
