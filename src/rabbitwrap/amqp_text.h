#pragma once
// Reading and writing what rabbitmq-c hands over: error texts of its replies, header
// tables to and from texts.
#include <amqp.h>

#include <string>
#include <utility>
#include <vector>

namespace rabbitwrap {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Why a call failed, from its reply; "" for a normal reply.
std::string ReplyError(const amqp_rpc_reply_t& reply);
// True when the broker closed the channel with this reply code (e.g. 404 not found).
bool ChannelClosedWith(const amqp_rpc_reply_t& reply, int code);

std::string Text(const amqp_bytes_t& bytes);
// The table's entries as texts: strings and byte arrays as they are, integers in
// decimal, booleans as "true" or "false"; entries of other kinds are left out.
Headers ReadHeaders(const amqp_table_t& table);

// A header table over the given texts; valid while they are.
class HeaderTable {
public:
    explicit HeaderTable(const Headers& headers);
    HeaderTable(const HeaderTable&) = delete;
    HeaderTable& operator=(const HeaderTable&) = delete;
    const amqp_table_t& Table() const { return table_; }

private:
    std::vector<amqp_table_entry_t> entries_;
    amqp_table_t table_{};
};

amqp_bytes_t Bytes(const std::string& text);

}  // namespace rabbitwrap
