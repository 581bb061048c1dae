#include "db/fb/idle_attachments.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "db/attachment_reuse.h"

namespace db::fb {
namespace {

using Clock = std::chrono::steady_clock;

// Enough for the connections one step of the loop closes and opens again; a surplus
// attachment would only hold a place on the server.
constexpr std::size_t kMostAsidePerKey = 4;
// The loop pauses a minute or so between its steps; an attachment unused for longer than
// this is no longer worth its place on the server.
constexpr auto kLongestAside = std::chrono::minutes(5);

struct Aside {
    Owned<Firebird::IAttachment> attachment;
    Clock::time_point since;
};

struct IdleAttachments {
    std::mutex mutex;
    bool on = false;
    std::map<std::string, std::deque<Aside>> byKey;  // the latest set aside last

    // Moves out what waited too long, to be detached outside the lock.
    void TakeStale(std::vector<Owned<Firebird::IAttachment>>& stale) {
        const auto limit = Clock::now() - kLongestAside;
        for (auto it = byKey.begin(); it != byKey.end();) {
            auto& aside = it->second;
            while (!aside.empty() && aside.front().since < limit) {
                stale.push_back(std::move(aside.front().attachment));
                aside.pop_front();
            }
            it = aside.empty() ? byKey.erase(it) : std::next(it);
        }
    }
};

// Never destroyed: at the process's end the client may be gone before it, and the
// server notices the closed sockets anyway.
IdleAttachments& Idle() {
    static IdleAttachments* const idle = new IdleAttachments;
    return *idle;
}

}  // namespace

Owned<Firebird::IAttachment> TakeIdleAttachment(const std::string& key) {
    IdleAttachments& idle = Idle();
    for (;;) {
        Owned<Firebird::IAttachment> candidate;
        std::vector<Owned<Firebird::IAttachment>> stale;  // detached as this scope ends, unlocked
        {
            const std::lock_guard<std::mutex> lock(idle.mutex);
            idle.TakeStale(stale);
            const auto found = idle.byKey.find(key);
            if (found == idle.byKey.end()) return {};
            candidate = std::move(found->second.back().attachment);
            found->second.pop_back();
            if (found->second.empty()) idle.byKey.erase(found);
        }
        // The server may have ended it meanwhile (a restart, an administrator): such a
        // one is let go and the next one tried.
        Status status;
        candidate->ping(status.get());
        if (!status.Failed()) return candidate;
    }
}

void SetAttachmentAside(const std::string& key, Owned<Firebird::IAttachment> attachment) {
    IdleAttachments& idle = Idle();
    std::vector<Owned<Firebird::IAttachment>> stale;  // detached as this function ends, unlocked
    const std::lock_guard<std::mutex> lock(idle.mutex);
    idle.TakeStale(stale);
    if (!idle.on) {
        stale.push_back(std::move(attachment));
        return;
    }
    auto& aside = idle.byKey[key];
    aside.push_back({std::move(attachment), Clock::now()});
    if (aside.size() > kMostAsidePerKey) {
        stale.push_back(std::move(aside.front().attachment));
        aside.pop_front();
    }
}

}  // namespace db::fb

namespace db {

void ReuseAttachments(bool on) {
    fb::IdleAttachments& idle = fb::Idle();
    std::map<std::string, std::deque<fb::Aside>> aside;  // detached as this function ends, unlocked
    const std::lock_guard<std::mutex> lock(idle.mutex);
    idle.on = on;
    if (!on) aside.swap(idle.byKey);
}

}  // namespace db
