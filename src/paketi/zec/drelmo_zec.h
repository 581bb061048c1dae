#pragma once
// The request handler: starts and stops the broker client for the application,
// consumes the shop's own queue and carries out the operators' requests.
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
// Stops the client at program close: sends stop, the consumer is cancelled and the
// connection closed within a bound.
void ZaustaviDrelmo();
// Run at every connection: consumes "<Guid>.TQ" of the identity the connection
// attempt read.
void SlusajDrelmo();
// One request: acknowledged first, then checked and carried out; nothing it raises
// leaves it.
void ObradiPoruku(TMapaZaglavlja zaglavlja, intptr_t isporuka, int tag);
intptr_t NaRezultatuSlanja(bool uspeh, intptr_t vrednost);

// This computer's identity as the latest connection read it.
TCompInfo PodaciRacunara();
