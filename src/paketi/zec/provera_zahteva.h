#pragma once
// Checks of what a request brings from outside: who sent it and where replies go.
#include <string>

#include "paketi/zec/mapa_zaglavlja.h"
#include "paketi/zec/tip_poruke.h"

// The requests that change the shop and so need an allowed sender.
bool TrazeDozvoljenogPosiljaoca(TipPoruke tip);

// True when the broker user (the user_id property, which the broker checks against the
// publishing connection) is in confQV.json "zec" "posiljaoci": user names separated by
// commas. No list, or no user: false.
bool DozvoljenPosiljalac(const std::string& korisnik);

// The header's value when it may name a reply target (at most 255 bytes, no control
// characters), else "".
std::string BezbedanCilj(const TMapaZaglavlja& zaglavlja, const std::string& ime);
