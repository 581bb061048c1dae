#pragma once
// The job switches in the shop's local database: the broker (TBLHOST.RABBIT) and the
// three send flags (jq_fiskal.psl_pojedinacni, psl_pazar, psl_veresija). Each is on when
// its value in the first row is 1; no row reads as off.
struct PrekidaciPoslova {
    bool zec = false;
    bool pojedinacni = false;
    bool pazar = false;
    bool veresija = false;
};
