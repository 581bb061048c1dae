#include "platform/root_only_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "platform/descriptor.h"

namespace platform {
namespace {

bool AnotherUserCanChange(const struct stat& info) {
    if (info.st_uid != 0) return true;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
    return !(S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0);
}

void AddParts(std::deque<std::string>& parts, const std::string& path) {
    std::deque<std::string> added;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) added.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    parts.insert(parts.begin(), added.begin(), added.end());
}

std::string Joined(const std::vector<std::string>& way, const std::string& name) {
    std::string text;
    for (const std::string& part : way) text += "/" + part;
    return text + "/" + name;
}

}  // namespace

std::string PlaceAnotherUserCanChange(const std::string& path) {
    constexpr int kMostLinks = 40;
    std::deque<std::string> rest;
    AddParts(rest, path);
    if (path.empty() || path[0] != '/') {
        char folder[4096];
        if (::getcwd(folder, sizeof folder) == nullptr) return path;
        AddParts(rest, folder);
    }
    // Each step from a folder that only root can change, so that what was looked at
    // stays what is run.
    std::vector<std::string> way;
    std::vector<Descriptor> folders;
    folders.emplace_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (folders.back().Get() < 0 || ::fstat(folders.back().Get(), &info) != 0) return "/";
    if (AnotherUserCanChange(info)) return "/";
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            if (!way.empty()) {
                way.pop_back();
                folders.pop_back();
            }
            continue;
        }
        Descriptor next(::openat(folders.back().Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0 || ::fstat(next.Get(), &info) != 0) return Joined(way, name);
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlinkat(next.Get(), "", target, sizeof target);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || ++links > kMostLinks)
                return Joined(way, name);
            const std::string text(target, static_cast<std::size_t>(length));
            AddParts(rest, text);
            if (text[0] == '/') {
                way.clear();
                folders.resize(1);
            }
            continue;
        }
        if (AnotherUserCanChange(info)) return Joined(way, name);
        if (!rest.empty() && !S_ISDIR(info.st_mode)) return Joined(way, name);
        way.push_back(name);
        folders.push_back(std::move(next));
    }
    return {};
}

}  // namespace platform
