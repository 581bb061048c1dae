/*
 * One shared instance, built on first call, living for the process.
 */
#include "remote/rokovi_alata.h"

RokoviAlata& Rokovi() {
    static RokoviAlata rokovi;
    return rokovi;
}
