/*
 * Tests DynamicLibrary: loading a shared library by path or plain file name, and calling its
 * exports through typed functions. It checks that the library unloads when the object is destroyed
 * unless AtProcessEnd is chosen. It also checks that a missing library or symbol gives an error
 * naming it, and how moving hands over the handle. Mapped checks with RTLD_NOLOAD whether the
 * library is still loaded.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/dynamic_library.h"

using platform::DynamicLibrary;
using platform::LibraryError;

namespace {

const std::string kSample = KOLVIRA_SAMPLE_LIBRARY;

// True while the dynamic linker still has the library mapped into this process.
bool Mapped(const std::string& path) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, and never loads it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

// Returns the message of a LibraryError thrown by fn, or an empty string when nothing is thrown.
// Other exceptions pass through.
std::string ErrorText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const LibraryError& error) {
        return error.Message();
    }
    return "";
}

}  // namespace

// sample_next counts up from 1 for each load, so getting 1 again after the scope ends shows that
// the first load was really unloaded.
TEST(DynamicLibraryTest, CallsAnExportAndStartsFreshAfterAnUnload) {
    {
        DynamicLibrary library(kSample);
        auto next = library.Function<int()>("sample_next");
        EXPECT_EQ(next(), 1);
        EXPECT_EQ(next(), 2);
        EXPECT_TRUE(Mapped(kSample));
    }
    EXPECT_FALSE(Mapped(kSample));
    DynamicLibrary again(kSample);
    EXPECT_EQ(again.Function<int()>("sample_next")(), 1);
}

TEST(DynamicLibraryTest, ALibraryKeptUntilTheProcessEndsKeepsItsState) {
    // This uses a separate library, because one kept mapped for the rest of the process would
    // break the unload checks on kSample.
    const std::string kept = KOLVIRA_KEPT_LIBRARY;
    {
        DynamicLibrary library(kept, DynamicLibrary::Unloading::AtProcessEnd);
        EXPECT_EQ(library.Function<int()>("sample_next")(), 1);
    }
    EXPECT_TRUE(Mapped(kept));
    DynamicLibrary again(kept);
    // The counter continues at 2, so the kept library's state survived the first object's
    // destruction.
    EXPECT_EQ(again.Function<int()>("sample_next")(), 2);
}

TEST(DynamicLibraryTest, PlainFileNameFollowsTheLinkersSearchOrder) {
    DynamicLibrary math("libm.so.6");
    EXPECT_DOUBLE_EQ(math.Function<double(double)>("fabs")(-2.5), 2.5);
}

TEST(DynamicLibraryTest, MissingLibraryOrSymbolIsAnErrorNamingIt) {
    EXPECT_NE(ErrorText([] { DynamicLibrary missing("libkolvira-no-such-library.so"); })
                  .find("libkolvira-no-such-library.so"),
              std::string::npos);
    DynamicLibrary library(kSample);
    EXPECT_NE(ErrorText([&] { library.Symbol("sample_missing"); }).find("sample_missing"),
              std::string::npos);
}

TEST(DynamicLibraryTest, OwnershipMovesWithoutAnEarlyUnload) {
    DynamicLibrary first(kSample);
    DynamicLibrary second = std::move(first);
    EXPECT_TRUE(Mapped(kSample));
    // The moved-from object no longer holds the library, so a lookup through it throws a
    // LibraryError.
    EXPECT_FALSE(ErrorText([&] { first.Symbol("sample_next"); }).empty());
    EXPECT_GE(second.Function<int()>("sample_next")(), 1);

    DynamicLibrary math("libm.so.6");
    math = std::move(second);  // the assignment releases libm's handle, keeps the sample
    EXPECT_TRUE(Mapped(kSample));
    EXPECT_EQ(math.FileName(), kSample);
}
