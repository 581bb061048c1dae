#pragma once
// The fifteen broker message types and their texts in the "tip" header.
#include <string>

enum TipPoruke {
    prijava = 0,
    poruka = 1,
    update = 2,
    uploadFiles = 3,
    uploadDb = 4,
    download = 5,
    sqlExec = 6,
    sqlReport = 7,
    krajOperacije = 8,
    listajLogove = 9,
    prikaziLogove = 10,
    liveLogovi = 11,
    stanjeSinhro = 12,
    sinhroToggle = 13,
    prijavaGreske = 14,
};

// The text of a type; a code outside 0 to 14 raises "Los tip poruke".
std::string TipPorukeUTekst(int tip);
// The type of a text, comparing ASCII letters without regard to case and nothing else;
// no match raises "Los tip poruke".
TipPoruke TekstUTipPoruke(std::string tekst);
