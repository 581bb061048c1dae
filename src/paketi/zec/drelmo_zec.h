#pragma once
// The request handler: starts and stops the broker client for the application,
// consumes the shop's own queue and carries out the operators' requests.
#include <chrono>
#include <cstdint>
#include <string>

#include "paketi/zec/ljuska_zeca.h"
#include "paketi/zec/mapa_zaglavlja.h"
#include "services/comp_info.h"

// Set by PokreniDrelmo and never cleared.
bool ZecPokrenut();
// The shell registers itself before it starts the client (nullptr: none).
void PostaviLjusku(LjuskaZeca* ljuska);

void PokreniDrelmo();
// The program's stop has begun: no new request is taken; the connection stays for the
// replies of those already taken.
void ZaustaviPrijemDrelmo();
// Waits for the requests already taken, at most until the deadline; whether they ended.
bool SacekajObraduDrelmo(std::chrono::steady_clock::time_point rok);
// Stops the client at program close: sends stop, the consumer is cancelled and the
// connection closed within a bound.
void ZaustaviDrelmo();
// Run at every connection: consumes "<Guid>.TQ" of the identity the connection
// attempt read.
void SlusajDrelmo();
// One request: checked and carried out; nothing it raises leaves it. An update and the
// log and database uploads, which a stop may cut, are acknowledged once answered (an
// update before it goes on to start), so that a cut one is queued again for the next
// run. One handed back while its run goes on here is held and acknowledged when that
// run answers; one that this shop has answered is acknowledged and not run again; one
// that an earlier start began and never answered runs once more, acknowledged first;
// one never started runs as any other. Any other request is acknowledged first, as it
// ends at once and a loop switch or a hard restart must never run twice.
void ObradiPoruku(TMapaZaglavlja zaglavlja, intptr_t isporuka, int tag);
intptr_t NaRezultatuSlanja(bool uspeh, intptr_t vrednost);

// This computer's identity as the latest connection read it.
TCompInfo PodaciRacunara();
