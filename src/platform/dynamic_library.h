#pragma once
// The one owner of a library loaded at run time (dlopen/dlsym): the bridge libraries
// are loaded by file name, so the dynamic linker's search order applies (the
// executable's run path first), and unloaded when their owner goes, unless the library
// runs threads of its own that may outlive the owner: such a library stays mapped until
// the process ends (unmapping code that a thread still runs would crash it).
#include <string>

#include "platform/exception.h"

namespace platform {

// A library that cannot be loaded or lacks a symbol; the text is the dynamic linker's.
class LibraryError : public Exception {
public:
    using Exception::Exception;
};

class DynamicLibrary {
public:
    enum class Unloading { WithOwner, AtProcessEnd };

    // Loads fileName (a path, or a plain name looked up by the dynamic linker), with
    // every symbol bound at once so that a broken library fails here, not in a call.
    // Loading a library that is still mapped gives the same copy, with its state.
    explicit DynamicLibrary(const std::string& fileName, Unloading unloading = Unloading::WithOwner);
    ~DynamicLibrary();

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const std::string& FileName() const { return fileName_; }
    // The path of the file that was loaded: for a plain name, where the linker found it.
    std::string Path() const;

    // The address of an exported symbol; LibraryError when there is none.
    void* Symbol(const std::string& name) const;

    // An exported function as a pointer of the given function type, e.g.
    // library.Function<int(const char*)>("Connect").
    template <typename Signature>
    Signature* Function(const std::string& name) const {
        return reinterpret_cast<Signature*>(Symbol(name));
    }

private:
    void Unload() noexcept;

    std::string fileName_;
    void* handle_ = nullptr;
};

}  // namespace platform
