/*
 * Runs the program without a display. The headless main thread is installed before IzvrsiProgram,
 * and the window is linked to the form once it exists.
 */
#include "glavna/bezglavi_prozor.h"
#include "glavna/izvrsi_program.h"
#include "glavna/pokretanje.h"
#include "platform/headless_main_thread.h"

int PokreniBezProzora() {
    platform::HeadlessMainThread glavna;
    platform::MainThread::Install(&glavna);
    BezglaviProzor prozor;
    return IzvrsiProgram({glavna, prozor, [&prozor](TGlavnaForma& forma) { prozor.Povezi(forma); }, [] {}, {}});
}
