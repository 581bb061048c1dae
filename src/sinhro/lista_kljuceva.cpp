/*
 * Builds the placeholder list for a key condition: Uslov(2) gives " IN (:K0, :K1)".
 */
#include "sinhro/lista_kljuceva.h"

namespace lista_kljuceva {

std::string Uslov(std::size_t broj) {
    std::string uslov = " IN (";
    for (std::size_t i = 0; i < broj; ++i) uslov += (i == 0 ? ":K" : ", :K") + std::to_string(i);
    return uslov + ")";
}

}  // namespace lista_kljuceva
