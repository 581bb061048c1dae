/*
 * Attaches to the server's service manager and runs administrative actions through that one
 * attachment, which Impl holds for every call. Each action is built as a ParameterBlock of tagged
 * bytes and handed to Impl::Start. Impl::Drain then queries the service's output until a reply
 * brings neither text nor a truncation mark, so each public call returns only once the server has
 * finished. The constructor's attach and the destructor's release each run inside a ServerWait.
 */
#include "db/service_manager.h"

#include <cstdint>
#include <vector>

#include "db/connect_timeout.h"
#include "db/fb/fb_owned.h"
#include "db/fb/server_wait.h"
#include "platform/exception.h"

namespace db {
namespace {

// A parameter block as the service manager reads it: tags followed by a one-byte
// value, a four-byte or a two-byte-length text, all little-endian.
class ParameterBlock {
public:
    // A tag with no value, as the two version tags that open the attachment block.
    void Tag(unsigned char tag) { bytes_.push_back(tag); }
    void Byte(unsigned char tag, unsigned char value) {
        bytes_.push_back(tag);
        bytes_.push_back(value);
    }
    void Integer(unsigned char tag, std::uint32_t value) {
        bytes_.push_back(tag);
        FourBytes(value);
    }
    // Numbers and texts of the attachment block carry a one-byte length.
    void ShortInteger(unsigned char tag, std::uint32_t value) {
        bytes_.push_back(tag);
        // The length byte is always 4 because FourBytes writes exactly four bytes after it.
        bytes_.push_back(4);
        FourBytes(value);
    }
    void ShortText(unsigned char tag, const std::string& text) {
        // 255 is the most a one-byte length can hold, so longer text is refused rather than
        // written with a wrong length.
        if (text.size() > 255) throw platform::DatabaseError("Service parameter too long");
        bytes_.push_back(tag);
        bytes_.push_back(static_cast<unsigned char>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    // Texts of an action carry a two-byte length.
    void Text(unsigned char tag, const std::string& text) {
        if (text.size() > 65535) throw platform::DatabaseError("Service parameter too long");
        bytes_.push_back(tag);
        // Low byte first, then high: a 300-character path writes 0x2C and then 0x01 before its
        // characters.
        bytes_.push_back(static_cast<unsigned char>(text.size() & 0xff));
        bytes_.push_back(static_cast<unsigned char>(text.size() >> 8));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    unsigned Size() const { return static_cast<unsigned>(bytes_.size()); }
    const unsigned char* Data() const { return bytes_.data(); }

private:
    void FourBytes(std::uint32_t value) {
        // Least significant byte first: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }

    std::vector<unsigned char> bytes_;
};

// Reads a two-byte length in the order Text writes it: the bytes 0x2C 0x01 read as 300.
unsigned ReadLength(const unsigned char* at) { return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8); }

// The same byte serves both the online-mode tag and the shutdown-mode tag of the properties
// action.
unsigned char ModeByte(DatabaseMode mode) {
    switch (mode) {
        case DatabaseMode::Normal: return isc_spb_prp_sm_normal;
        case DatabaseMode::Multi: return isc_spb_prp_sm_multi;
        case DatabaseMode::Single: return isc_spb_prp_sm_single;
        case DatabaseMode::Full: return isc_spb_prp_sm_full;
    }
    return isc_spb_prp_sm_normal;
}

}  // namespace

// Each public action calls Start and then Drain, so an action's output is read to its end before
// the next action can start.
struct ServiceManager::Impl {
    fb::Owned<Firebird::IService> service;

    void Start(const ParameterBlock& action) {
        fb::Status status;
        service->start(status.get(), action.Size(), action.Data());
        status.Check();
    }

    // Reads the service's output until it has none left, which is also when the
    // server has finished the action; a failed action reports its error here.
    void Drain(const std::function<void(std::string_view)>& piece) {
        // The only item requested, so the reply should hold only to_eof clusters and the truncated
        // and end markers handled below.
        const unsigned char request[] = {isc_info_svc_to_eof};
        std::vector<unsigned char> buffer(32768);
        for (;;) {
            fb::Status status;
            service->query(status.get(), 0, nullptr, sizeof request, request, static_cast<unsigned>(buffer.size()),
                           buffer.data());
            status.Check();
            bool more = false;
            std::size_t received = 0;
            const unsigned char* at = buffer.data();
            const unsigned char* const end = buffer.data() + buffer.size();
            // A truncated marker means the server has more output than this reply held, so another
            // query follows.
            while (at < end && *at != isc_info_end) {
                if (*at == isc_info_truncated) {
                    more = true;
                    ++at;
                    continue;
                }
                // Any other item, or a cluster header cut off by the buffer's end, stops the walk
                // of this reply.
                if (*at != isc_info_svc_to_eof || at + 3 > end) break;
                // Cluster layout is tag, two length bytes, then text: a length of 300 moves at
                // forward 303 bytes in all.
                const unsigned length = ReadLength(at + 1);
                at += 3;
                // A length that runs past the buffer ends the whole action with an error, and none
                // of that cluster is handed on.
                if (at + length > end) throw platform::DatabaseError("Malformed service reply");
                // The actions that only wait pass nullptr, so their text is counted but dropped.
                if (length > 0 && piece) piece(std::string_view(reinterpret_cast<const char*>(at), length));
                received += length;
                at += length;
            }
            // Any text or truncation in this reply means another query.
            if (!more && received == 0) return;
        }
    }
};

ServiceManager::ServiceManager(const ServiceTarget& target) : impl_(std::make_unique<Impl>()) {
    ParameterBlock attach;
    attach.Tag(isc_spb_version);
    attach.Tag(isc_spb_current_version);
    attach.ShortText(isc_spb_user_name, target.user);
    attach.ShortText(isc_spb_password, target.password);
    // The timeout goes as the count of ConnectTimeout() in a four-byte value with its own length
    // byte.
    attach.ShortInteger(isc_spb_connect_timeout, static_cast<std::uint32_t>(ConnectTimeout().count()));
    // With no server named the local service manager is used; "db1" becomes "db1:service_mgr".
    const std::string name = target.server.empty() ? std::string("service_mgr") : target.server + ":service_mgr";
    fb::Status status;
    fb::Owned<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    fb::ServerWait wait;
    fb::Owned<Firebird::IService> service(
        provider->attachServiceManager(status.get(), name.c_str(), attach.Size(), attach.Data()));
    // The message names the service only, so the password never appears in an error text.
    wait.Check(status, "Attaching to " + name);
    // Stored only after Check passed, so the service is kept only for a successful attach.
    impl_->service = std::move(service);
}

// Releasing the attachment is bracketed by a ServerWait, as the attach was in the constructor.
ServiceManager::~ServiceManager() {
    fb::ServerWait wait;
    impl_->service.Reset();
    wait.End();
}

void ServiceManager::BringOnline(const std::string& database, DatabaseMode mode) {
    ParameterBlock action;
    action.Tag(isc_action_svc_properties);
    action.Text(isc_spb_dbname, database);
    // With a null callback, Drain only waits for the server to finish the change.
    action.Byte(isc_spb_prp_online_mode, ModeByte(mode));
    impl_->Start(action);
    impl_->Drain(nullptr);
}

void ServiceManager::ShutDown(const std::string& database, DatabaseMode mode, int waitSeconds) {
    ParameterBlock action;
    action.Tag(isc_action_svc_properties);
    action.Text(isc_spb_dbname, database);
    action.Byte(isc_spb_prp_shutdown_mode, ModeByte(mode));
    // waitSeconds goes as a four-byte integer after the force-shutdown tag.
    action.Integer(isc_spb_prp_force_shutdown, static_cast<std::uint32_t>(waitSeconds));
    impl_->Start(action);
    impl_->Drain(nullptr);
}

void ServiceManager::Restore(const std::string& backupFile, const std::string& database,
                             const RestoreOptions& options) {
    // Replace and create are alternatives, so exactly one of them is set; the other two options
    // only add bits.
    std::uint32_t flags = options.replace ? isc_spb_res_replace : isc_spb_res_create;
    if (options.oneAtATime) flags |= isc_spb_res_one_at_a_time;
    if (options.deactivateIndexes) flags |= isc_spb_res_deactivate_idx;
    ParameterBlock action;
    action.Tag(isc_action_svc_restore);
    action.Text(isc_spb_bkp_file, backupFile);
    action.Text(isc_spb_dbname, database);
    action.Integer(isc_spb_options, flags);
    impl_->Start(action);
    impl_->Drain(nullptr);
}

void ServiceManager::ReadServerLog(const std::function<void(std::string_view)>& piece) {
    ParameterBlock action;
    action.Tag(isc_action_svc_get_fb_log);
    // The log action names no database; each text cluster reaches piece in the order the server
    // sends it.
    impl_->Start(action);
    impl_->Drain(piece);
}

}  // namespace db
