#pragma once
// Closes every open dataset and disconnects every connection of the modules that the
// application owns, letting the application process its pending events before each
// component. Main thread only.
#include <memory>

#include "services/rezultat_operacije.h"

// Success with true; when an error stops the walk, a failure with false and the
// error's message ("Nedefinisana greska" for an error of no known kind).
std::unique_ptr<TRezultatOperacije<bool>> ZatvoriSveSetove();
