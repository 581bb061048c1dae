// Status request -> reply round trips per second through the loopback RabbitMQ: the
// agent's broker client (bridge library, request handler, status sent from a
// snapshot) against a minimal rabbitmq-c responder written here, which acknowledges
// each "prijava" and publishes the same "stanjeSinhro" message. One operator client
// drives both the same way: one request, then its reply, again and again.
// The last line is the ratio ours/responder.
#include <amqp.h>
#include <amqp_framing.h>
#include <amqp_tcp_socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "merenje.h"
#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/ljuska_zeca.h"
#include "paketi/zec/zec.h"
#include "platform/places.h"
#include "rabbitwrap/amqp_text.h"
#include "support/amqp_client.h"
#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/fixture_db.h"
#include "support/services.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The seventeen entries of a status report, as a shop would send them.
rabbitwrap::Headers Stanje() {
    // Both the agent's shell and the responder start from this list, so the two sides' replies
    // carry the same seventeen status entries; the responder then appends its six identity headers
    // after them.
    return {{"API", "OK"}, {"Automatska", "OK"}, {"BrojAttachmenta", "7"}, {"BrojDana", "2"},
            {"BrojProblematicnihRacuna", "0"}, {"BrojRacuna", "7"}, {"BrojVeresijeGreska", "0"},
            {"BrojVeresijeNeposlat", "0"}, {"RazlikaTransakcija", "11"}, {"SinhroUspeh", "DA"},
            {"StanjePazar", "Dana za slanje: 2"}, {"StanjeRacuni", "Broj neprenetih: 7"},
            {"StanjeSinhro", "Za prebacivanje: 3 id: 12 max: 40 / 43"}, {"StanjeVeresija", ""},
            {"VelicinaBaze", "22"}, {"VremeSinhro", "12/14/2026 15:00:00"}, {"ZadnjiNepreneti", "03/07/2025"}};
}

// The agent's shell for the bench: PosaljiStanje hands the fixed status to
// TZec::PosaljiStanjeSinhro with NaRezultatuSlanja as its completion, and ObrtSinhro does nothing,
// since nothing here measures it.
class Ljuska final : public LjuskaZeca {
public:
    void PosaljiStanje() override {
        TMapaZaglavlja stanje;
        // The map is rebuilt from Stanje() on every call, so each reply has the same content; a
        // name listed twice would keep its last value.
        for (const auto& [ime, vrednost] : Stanje()) stanje[ime] = vrednost;
        TZec::PosaljiStanjeSinhro(stanje, NaRezultatuSlanja);
    }
    void ObrtSinhro() override {}
};

// An operator of one shop: requests to its queue, each followed by its reply on the
// fan-out exchange.
class Operater {
public:
    explicit Operater(std::string guid) : guid_(std::move(guid)), klijent_(Prijava()) {
        // The fan-out is listened to before the first request is sent, because RabbitMQ routes a
        // fan-out message only to queues bound at that moment, so an earlier reply would be lost.
        klijent_.ListenToFanOut();
        // The returned time is discarded, so this warm-up never enters the measurement.
        Krug(1, 30s);  // the first status may wait for the connection
    }

    // Seconds for count round trips.
    double Krug(int count, std::chrono::milliseconds rok = 10s) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            // The queue name must match what the responder declares and consumes; a guid
            // "{BENCH-REF-1234}" sends to "{BENCH-REF-1234}.TQ".
            klijent_.SendToQueue(guid_ + ".TQ", {{"tip", "prijava"}});
            // Only a stanjeSinhro whose uid is this operator's guid counts as the reply; anything
            // else on the fan-out, such as the other shop's replies, does not end the wait.
            if (!klijent_.Next(rok, [&](const test_support::AmqpMessage& m) {
                    return m.Header("uid") == guid_ && m.Header("tip") == "stanjeSinhro";
                }))
                throw std::runtime_error("no status reply for " + guid_);
        }
        // Example: 200 round trips taking 0.5 s return 0.5, which main turns into 400 round trips
        // per second.
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    static test_support::AmqpLogin Prijava() {
        const auto& s = test_support::Services();
        // The operator logs in with its own account from the services, always on loopback;
        // std::stoi throws if the port is not a number.
        return {"127.0.0.1", s.amqpOperatorUser, s.amqpOperatorPassword, std::stoi(s.amqpPort)};
    }

    const std::string guid_;
    test_support::AmqpClient klijent_;
};

// The reference: one rabbitmq-c connection that consumes the queue and answers.
class Odgovarac {
public:
    explicit Odgovarac(const std::string& guid) : guid_(guid) {
        const auto& s = test_support::Services();
        amqp_socket_t* socket = amqp_tcp_socket_new(veza_);
        if (socket == nullptr || amqp_socket_open(socket, "127.0.0.1", std::stoi(s.amqpPort)) != AMQP_STATUS_OK)
            throw std::runtime_error("the responder cannot reach the broker");
        // Virtual host "/", no channel limit, 131072-byte frames, heartbeat 0, so the idle consume
        // loop never has to send heartbeats.
        Proveri(amqp_login(veza_, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, s.amqpUser.c_str(), s.amqpPassword.c_str()));
        amqp_channel_open(veza_, 1);
        Proveri(amqp_get_rpc_reply(veza_));
        // A durable, non-internal fanout exchange; its attributes must match any earlier
        // declaration of drelmo.fan, or the broker closes the channel and Proveri throws.
        amqp_exchange_declare(veza_, 1, amqp_cstring_bytes("drelmo.fan"), amqp_cstring_bytes("fanout"), 0, 1, 0, 0,
                              amqp_empty_table);
        Proveri(amqp_get_rpc_reply(veza_));
        const std::string red = guid + ".TQ";
        // Non-durable, non-exclusive and auto-delete: the broker removes the queue once its last
        // consumer goes away.
        amqp_queue_declare(veza_, 1, rabbitwrap::Bytes(red), 0, 0, 0, 1, amqp_empty_table);
        Proveri(amqp_get_rpc_reply(veza_));
        // A prefetch of one means the broker holds back the next delivery until this one is
        // acknowledged, matching the operator's single request in flight.
        amqp_basic_qos(veza_, 1, 0, 1, 0);
        Proveri(amqp_get_rpc_reply(veza_));
        // Manual acknowledgement (no_ack is 0), which is why Radi acks each delivery.
        amqp_basic_consume(veza_, 1, rabbitwrap::Bytes(red), amqp_empty_bytes, 0, 0, 0, amqp_empty_table);
        Proveri(amqp_get_rpc_reply(veza_));
        // Started only after every declaration has succeeded; from here on only this thread uses
        // veza_, until the destructor joins it.
        nit_ = std::thread([this] { Radi(); });
    }
    ~Odgovarac() {
        // The flag is cleared and the thread joined before the connection is closed, so the
        // connection is never used from two threads; the join waits at most about one 100 ms
        // consume timeout.
        radi_ = false;
        nit_.join();
        amqp_connection_close(veza_, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(veza_);
    }
    Odgovarac(const Odgovarac&) = delete;
    Odgovarac& operator=(const Odgovarac&) = delete;

private:
    static void Proveri(const amqp_rpc_reply_t& odgovor) {
        if (odgovor.reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("responder: " + rabbitwrap::ReplyError(odgovor));
    }

    void Radi() {
        while (radi_) {
            // A tenth of a second, so radi_ is checked at least that often while no request
            // arrives.
            timeval cekanje{0, 100000};
            // Frees the frame memory left by the previous message when nothing is pending, keeping
            // the loop's memory flat.
            amqp_maybe_release_buffers(veza_);
            amqp_envelope_t poruka;
            const amqp_rpc_reply_t odgovor = amqp_consume_message(veza_, &poruka, &cekanje, 0);
            // A timeout or any other non-normal reply consumes nothing, so there is nothing to
            // acknowledge and the loop simply waits again.
            if (odgovor.reply_type != AMQP_RESPONSE_NORMAL) continue;
            // Only this delivery is acknowledged (multiple is 0); the request's envelope is
            // dropped unread, since the reply does not depend on it.
            amqp_basic_ack(veza_, 1, poruka.delivery_tag, 0);
            amqp_destroy_envelope(&poruka);
            rabbitwrap::Headers zaglavlja = Stanje();
            for (const auto& [ime, vrednost] : rabbitwrap::Headers{{"hostname", "MAGACIN - KASA"}, {"pib", "101883562"},
                                                                   {"tip", "stanjeSinhro"}, {"uid", guid_},
                                                                   {"ver", "20250301"}, {"vreme", "12/14/2026 15:00:00"}})
                zaglavlja.emplace_back(ime, vrednost);
            // The table must live until amqp_basic_publish returns; it lasts to the end of this
            // iteration.
            const rabbitwrap::HeaderTable tabela(zaglavlja);
            amqp_basic_properties_t svojstva{};
            svojstva._flags = AMQP_BASIC_HEADERS_FLAG | AMQP_BASIC_EXPIRATION_FLAG;
            svojstva.headers = tabela.Table();
            // Sixty thousand milliseconds: a reply nobody consumes within a minute expires from
            // the queues it reached.
            svojstva.expiration = amqp_cstring_bytes("60000");
            // Fanout ignores the empty routing key; the body is empty, as the whole status travels
            // in the headers.
            amqp_basic_publish(veza_, 1, amqp_cstring_bytes("drelmo.fan"), amqp_empty_bytes, 0, 0, &svojstva,
                               amqp_empty_bytes);
        }
    }

    const std::string guid_;
    amqp_connection_state_t veza_ = amqp_new_connection();
    // Atomic because the destructor writes it on the owner's thread while nit_ reads it.
    std::atomic<bool> radi_{true};
    std::thread nit_;
};

// A shop for the agent's broker client: its identity from the local database and
// settings.ini, its broker account in confQV.json.
class Prodavnica {
public:
    explicit Prodavnica(const std::string& guid) {
        const auto& s = test_support::Services();
        // The connection name baza2006 written here is the one confQV.json's dbKonekcija refers
        // to, and it points at the fixture database.
        koren_.Write("dbx/dbxconnections.ini", "[baza2006]\nDriverName=Firebird\nDatabase=localhost/" + s.fbPort + ":" +
                                                   lokalna_.Path() + "\nUser_Name=" + s.fbUser +
                                                   "\nPassword=" + s.fbPassword + "\n");
        koren_.Write("bazni/podesavanje/settings.ini", "[Generalno]\nGUID=" + guid + "\n");
        koren_.Write("bazni/Pelorin", "pos");
        koren_.Write("bazni/confQV.json", "{\"FB\": {\"dbKonekcija\": \"baza2006\"}, \"zec\": {\"server\": \"127.0.0.1\", "
                                          "\"port\": \"" + s.amqpPort + "\", \"user\": \"" + s.amqpUser +
                                          "\", \"pass\": \"" + s.amqpPassword + "\"}}\n");
        // Kept behind a pointer so the current folder changes only after every file it relies on
        // has been written.
        tekuci_ = std::make_unique<test_support::CurrentFolder>(koren_.File("bazni"));
        platform::SetProgramArguments({"--" + koren_.File("bazni")});
    }

private:
    test_support::TempFolder koren_;
    test_support::FixtureDatabase lokalna_{{"baza2006"}};
    test_support::EnvSetting dbx_{"KOLVIRA_DBX_FOLDER", koren_.File("dbx")};
    test_support::EnvSetting logovi_{"KOLVIRA_LOG_FOLDER", koren_.File("log")};
    // The fallback points into a folder that nothing here creates.
    test_support::EnvSetting rezervni_{"KOLVIRA_CONFIG_FALLBACK", koren_.File("nema/confQV.json")};
    std::unique_ptr<test_support::CurrentFolder> tekuci_;
};

// The agent's broker client, started as the shell starts it, with a shell that sends a
// fixed status.
class Agent {
public:
    explicit Agent(const std::string& guid) : prodavnica_(guid) {
        PostaviLjusku(&ljuska_);
        PokreniDrelmo();
        // Waits up to 30 seconds, checking every 10 ms; prodavnica_ is already built here, because
        // members are constructed before this body runs.
        const auto rok = Clock::now() + 30s;
        while (!TZec::Konektovan() && Clock::now() < rok) std::this_thread::sleep_for(10ms);
        if (!TZec::Konektovan()) throw std::runtime_error("the broker client did not connect");
    }
    ~Agent() {
        // The client is stopped before the shell pointer is cleared; ljuska_ is destroyed only
        // after this body, so it outlives both calls.
        TZec::Zaustavi();
        PostaviLjusku(nullptr);
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

private:
    Prodavnica prodavnica_;
    Ljuska ljuska_;
};

}  // namespace

int main() {
    try {
        const test_support::EnvSetting biblioteka("KOLVIRA_RABBITWRAP", KOLVIRA_RABBITWRAP_FILE);
        const std::string pid = std::to_string(::getpid());
        // The process id keeps concurrent runs on separate queues: pid 4321 gives
        // "{BENCH-ZEC-4321}" and "{BENCH-REF-4321}".
        const std::string nasGuid = "{BENCH-ZEC-" + pid + "}", referentniGuid = "{BENCH-REF-" + pid + "}";
        Agent agent(nasGuid);
        Odgovarac odgovarac(referentniGuid);
        // Constructed after both answering sides exist, because each operator's constructor
        // already completes one round trip.
        Operater nas(nasGuid), referentni(referentniGuid);
        // Turns of a tenth each, so that both sides meet the same load of the machine.
        const int count = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_ROUND_TRIPS", 2000), turn = std::max(1, count / 10);
        double nasSekundi = 0, referentnihSekundi = 0;
        for (int uradjeno = 0; uradjeno < count; uradjeno += turn) {
            referentnihSekundi += referentni.Krug(turn);
            nasSekundi += nas.Krug(turn);
        }
        // Example: 2000 round trips in 0.8 s give 2500 per second; a ratio above 1 means the
        // agent's client is faster.
        const double reference = count / referentnihSekundi, ours = count / nasSekundi;
        std::printf("responder (rabbitmq-c): %.0f round trips/s\n", reference);
        std::printf("pkolvira broker client: %.0f round trips/s\n", ours);
        std::printf("broker-status ratio: %.2f\n", ours / reference);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "broker-status: %s\n", e.what());
        return 1;
    }
}
