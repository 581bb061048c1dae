#pragma once
/* The broker bridge: a small C interface over one AMQP 0-9-1 connection, loaded by the
 * program at run time. Texts are zero-terminated 8-bit texts, valid only during the
 * call; the bridge copies what it keeps.
 *
 * Threads: one I/O thread per connection owns it and serves its heartbeats; the
 * connection callbacks (connected, declared, closed) and the send results run in order
 * on an event thread, the deliveries on a delivery thread. No callback ever runs inside
 * the call that caused it, and every call may be made from inside a callback. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RABBITWRAP_API __attribute__((visibility("default")))

typedef void (*RabbitEventCallback)(void);
/* One delivery: the header names (ending with a null entry) and values in matching
 * order, the address of a RabbitDelivery for this call, and the token that
 * AckMessageMQ takes. */
typedef void (*RabbitMessageCallback)(char** names, char** values, intptr_t delivery, int token);
/* The outcome of one SendMessageMQ: sent (handed to the broker) or not, and 0. */
typedef intptr_t (*RabbitSendResultCallback)(bool sent, intptr_t value);

/* What the pass-through value of a delivery points at, valid during the callback. */
struct RabbitDelivery {
    const char* body;
    size_t bodyLength;
    const char* userId; /* the user_id property, checked by the broker; "" when absent */
    bool redelivered;   /* delivered before and not acknowledged then (a consumer that ended) */
};

/* Opens the connection: socket, login and channel, each bounded in time. Returns null
 * when it stands (connected follows on the event thread; then, once the receive side is
 * declared, declared, or closed when anything fails within a bound) or the reason it
 * failed, which never contains the password. channel is the AMQP channel number;
 * heartbeatSeconds 0 switches heartbeats off. A connection still open is closed first. */
RABBITWRAP_API const char* Connect(RabbitEventCallback connected, RabbitEventCallback closed, const char* user,
                    const char* password, const char* host, int port, int channel, const char* virtualHost,
                    int heartbeatSeconds);

/* Declares the fan-out exchange "drelmo.fan" and the durable queue, each looked up
 * passively first and created when missing, and sets the prefetch to one message. The
 * queue name already carries the kind; the tax number is not used by this bridge.
 * Returns 0 when the request was taken, -1 without a connection. */
RABBITWRAP_API int DeclareRcvExchange(RabbitEventCallback declared, const char* taxNumber, const char* queue, const char* kind);

/* Consumes the queue with manual acknowledgement; each delivery reaches onMessage. */
RABBITWRAP_API int ReadMessageMQ(RabbitMessageCallback onMessage, const char* queue);

/* Publishes one message: to the exchange named by target when fanout is set, else to
 * the queue named by target through the default exchange. Header values travel as
 * long strings; an empty expiration sets none. onResult may be null. */
RABBITWRAP_API int SendMessageMQ(const char* target, const char* body, char** names, char** values,
                  RabbitSendResultCallback onResult, bool fanout, const char* expiration);

/* Cancels the consumer of the current connection for good: no delivery reaches onMessage
 * any more, not even one already received and not yet handed over, and a later
 * ReadMessageMQ on this connection consumes nothing. What is left unacknowledged goes
 * back to the queue when the connection closes. Sends and acknowledgements go on.
 * Returns 0 when the request was taken, -1 without a connection. */
RABBITWRAP_API int StopConsuming(void);

/* Acknowledges the delivery of the token; a token of an earlier connection, or one
 * already acknowledged, acknowledges nothing. */
RABBITWRAP_API int AckMessageMQ(int token);

/* True while the connection's socket is up. */
RABBITWRAP_API bool GetSocketStatus(void);

/* True once the current connection, up, has been delivered a message that was not
 * redelivered and has no raised priority, from a queue that had no other consumer when
 * this connection began consuming. The broker hands what an ended consumer left
 * unacknowledged back ahead of every other message, so whatever earlier consumers of the
 * queue left so has come to this connection before that delivery, or can never come to
 * it (acknowledged, lost with a broker restart, expired or taken by another consumer).
 * A consumer whose end the broker has not seen yet still counts as a consumer. */
RABBITWRAP_API bool ReturnsOver(void);

/* Cancels the consumer and closes the connection, waiting for that within a bound. No
 * closed callback follows, and no callback of this connection starts afterwards. */
RABBITWRAP_API int Disconnect(void);

#ifdef __cplusplus
}
#endif
