#pragma once
// The broker client: one connection to the RabbitMQ broker through the bridge library,
// its supervision, and the program's messages. Static only, as one per process.
//
// Shared state lives behind one lock (the binding, host, port, kind, identity) or in
// atomics (the flags), so callbacks, senders, waits and the supervision may run on any
// thread. A binding is shared: whoever uses it keeps it alive while a reconnect puts
// the next one in its place.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "paketi/zec/dll_wrapper.h"
#include "paketi/zec/mapa_zaglavlja.h"
#include "paketi/zec/tip_poruke.h"
#include "services/comp_info.h"

class TZec {
public:
    // One connection attempt, then one supervision run on a pool task. An attempt that
    // breaks off before it connects (settings, bridge or identity unreadable) is made
    // again, whole, by the next supervision pass, with the same callback and parameter.
    static void KonektujSe(std::function<void()> posleKonekcije, int parametar, std::string vrsta);
    // The bridge's connected, declared and closed callbacks.
    static void NaKonektovanju();
    static void NaProglasenimRazmenama();
    static void NaZatvaranju();

    static TipPoruke DajTipPoruke(std::string tekst);

    // The typed sends: each waits for the connection and sends nothing once stopped.
    static void PosaljiStanjeSinhro(TMapaZaglavlja stanje, RabbitSendResultCallback naRezultatu);
    static void PosaljiKrajOperacije(const std::string& cilj, int tip, bool uspeh, const std::string& poruka,
                                     RabbitSendResultCallback naRezultatu);
    static void PosaljiDownload(const std::string& cilj, const std::string& naziv, const std::string& fajl,
                                RabbitSendResultCallback naRezultatu);
    static void PosaljiLiveLog(const std::string& tekst, int nivo, RabbitSendResultCallback naRezultatu);

    static void CitajPoruke(const std::string& red, TObradjivac obradjivac);
    static void NaPoruci(char** imena, char** vrednosti, intptr_t isporuka, int tag);
    static void PotvrdiPoruku(int tag);

    // Supervision: one run checks the connection every 10 seconds and reconnects.
    static void ProveraStanja();
    // Returns once connected or stopped; once the taking has stopped, at once.
    static void CekajKonekciju();

    // The beginning of the program's stop: no new request is taken (the consumer is
    // cancelled; what arrives stays queued for the next run, a delivery not yet handled
    // unacknowledged) and no new connection is made, while the connection that is up
    // stays for the replies of the requests already taken. From any thread, at once.
    static void ZaustaviPrijem();
    static bool PrijemZaustavljen();
    // Waits until every request taken has been handled, at most until the deadline;
    // whether they have.
    static bool SacekajObradu(std::chrono::steady_clock::time_point rok);

    // The stop at program close: sends stop, takes no more requests, the consumer is
    // cancelled and the connection closed within a bound (a request arriving later
    // stays queued), and the supervision ends.
    static void Zaustavi();
    static bool Zaustavljen();
    // Connected with the receive side declared.
    static bool Konektovan();
    // Connected, and the broker can hand this connection back nothing that an earlier
    // one left unacknowledged any more.
    static bool BezVracenih();
    static std::shared_ptr<DllWrapper> Wrapper();
    static TCompInfo InfoRacunara();

    // Back to the state at program start after a stop (a test makes several starts).
    static void Resetuj();
};
