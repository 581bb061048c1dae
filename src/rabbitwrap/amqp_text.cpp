/*
 * Converts between rabbitmq-c's byte buffers, replies and field tables and std::string texts. Text
 * copies a buffer, but Bytes only points at a string's storage, so what Bytes returns is valid
 * only while that string lives unchanged. ReplyError and ChannelClosedWith read a reply's decoded
 * close method to say why a call failed. ReadHeaders turns a received table into text pairs, and
 * HeaderTable builds an outgoing table whose entries point into the given strings.
 */
#include "rabbitwrap/amqp_text.h"

#include <amqp_framing.h>

namespace rabbitwrap {

namespace {

std::string CloseReason(const char* who, int code, const amqp_bytes_t& text) {
    return std::string("the broker closed the ") + who + ": " + std::to_string(code) + " " + Text(text);
}

}  // namespace

std::string Text(const amqp_bytes_t& bytes) {
    // An empty buffer gives "" without its pointer ever being read.
    return bytes.len == 0 ? std::string() : std::string(static_cast<const char*>(bytes.bytes), bytes.len);
}

amqp_bytes_t Bytes(const std::string& text) {
    amqp_bytes_t bytes;
    bytes.len = text.size();
    // amqp_bytes_t holds a non-const pointer; no copy is made, so the buffer follows the string's
    // storage.
    bytes.bytes = const_cast<char*>(text.data());
    return bytes;
}

std::string ReplyError(const amqp_rpc_reply_t& reply) {
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return "";
    case AMQP_RESPONSE_NONE:
        return "no reply from the broker";
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        return amqp_error_string2(reply.library_error);
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        // The decoded pointer's type depends on the method id, so the id is checked before each
        // cast.
        if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            const auto* close = static_cast<const amqp_connection_close_t*>(reply.reply.decoded);
            // For example, reply code 404 with the text X gives "the broker closed the channel:
            // 404 X".
            return CloseReason("connection", close->reply_code, close->reply_text);
        }
        if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
            const auto* close = static_cast<const amqp_channel_close_t*>(reply.reply.decoded);
            return CloseReason("channel", close->reply_code, close->reply_text);
        }
        return "unexpected answer from the broker";
    }
    // Reached only for a reply_type outside the four handled values.
    return "unknown reply";
}

bool ChannelClosedWith(const amqp_rpc_reply_t& reply, int code) {
    // The && chain casts decoded only after the id has shown that it is a channel close.
    return reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD &&
           static_cast<const amqp_channel_close_t*>(reply.reply.decoded)->reply_code == code;
}

Headers ReadHeaders(const amqp_table_t& table) {
    Headers headers;
    for (int i = 0; i < table.num_entries; ++i) {
        const amqp_table_entry_t& entry = table.entries[i];
        const amqp_field_value_t& value = entry.value;
        std::string text;
        switch (value.kind) {
        case AMQP_FIELD_KIND_UTF8:
        case AMQP_FIELD_KIND_BYTES:
            text = Text(value.value.bytes);
            break;
        case AMQP_FIELD_KIND_BOOLEAN:
            text = value.value.boolean ? "true" : "false";
            break;
        case AMQP_FIELD_KIND_I8: text = std::to_string(value.value.i8); break;
        case AMQP_FIELD_KIND_U8: text = std::to_string(value.value.u8); break;
        case AMQP_FIELD_KIND_I16: text = std::to_string(value.value.i16); break;
        case AMQP_FIELD_KIND_U16: text = std::to_string(value.value.u16); break;
        case AMQP_FIELD_KIND_I32: text = std::to_string(value.value.i32); break;
        case AMQP_FIELD_KIND_U32: text = std::to_string(value.value.u32); break;
        case AMQP_FIELD_KIND_I64: text = std::to_string(value.value.i64); break;
        case AMQP_FIELD_KIND_U64: text = std::to_string(value.value.u64); break;
        // Every other field kind is skipped: continue goes to the next entry before emplace_back,
        // so no pair is added for it.
        default:
            continue;
        }
        headers.emplace_back(Text(entry.key), std::move(text));
    }
    return headers;
}

HeaderTable::HeaderTable(const Headers& headers) {
    // table_.entries points into entries_, so the vector must not grow after the loop; because
    // copying is deleted, it cannot be copied or moved either.
    entries_.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        amqp_table_entry_t entry{};
        entry.key = Bytes(name);
        // Every value is sent as a UTF-8 string, so a number that ReadHeaders turned into decimal
        // text goes back out as that text.
        entry.value.kind = AMQP_FIELD_KIND_UTF8;
        entry.value.value.bytes = Bytes(value);
        entries_.push_back(entry);
    }
    table_.num_entries = static_cast<int>(entries_.size());
    table_.entries = entries_.data();
}

}  // namespace rabbitwrap
