/*
 * Copies the JSON text byte by byte. After each quoted string that a colon follows and that has a
 * password name, it writes "***" and skips the original value's bytes.
 */
#include "remote/redakcija.h"

#include "platform/text.h"

namespace {

bool JeLozinka(const std::string& ime) {
    return platform::SameText(ime, "pass") || platform::SameText(ime, "password") || platform::SameText(ime, "lozinka");
}

bool JeRazmak(char znak) { return znak == ' ' || znak == '\t' || znak == '\r' || znak == '\n'; }

// From the opening quote: the position after the closing one (or the end).
std::size_t PosleTeksta(const std::string& json, std::size_t od) {
    // A backslash skips the byte after it, so an escaped quote does not end the string.
    for (std::size_t i = od + 1; i < json.size(); ++i) {
        if (json[i] == '\\') {
            ++i;
        } else if (json[i] == '"') {
            return i + 1;
        }
    }
    return json.size();
}

// From the first byte of a value: the position after it.
std::size_t PosleVrednosti(const std::string& json, std::size_t od) {
    if (od >= json.size()) return od;
    if (json[od] == '"') return PosleTeksta(json, od);
    // Counts both bracket kinds together and jumps over strings, so brackets inside quotes don't
    // count. For example, {"a":[1]} reaches depth 2 and returns just after the final }.
    if (json[od] == '{' || json[od] == '[') {
        int dubina = 0;
        for (std::size_t i = od; i < json.size(); ++i) {
            if (json[i] == '"') {
                i = PosleTeksta(json, i) - 1;
            } else if (json[i] == '{' || json[i] == '[') {
                ++dubina;
            } else if ((json[i] == '}' || json[i] == ']') && --dubina == 0) {
                return i + 1;
            }
        }
        return json.size();
    }
    std::size_t i = od;
    while (i < json.size() && json[i] != ',' && json[i] != '}' && json[i] != ']' && !JeRazmak(json[i])) ++i;
    return i;
}

}  // namespace

std::string BezLozinki(const std::string& json) {
    std::string rezultat;
    std::size_t i = 0;
    while (i < json.size()) {
        if (json[i] != '"') {
            rezultat += json[i++];
            continue;
        }
        const std::size_t kraj = PosleTeksta(json, i);
        // The name is the bytes between the quotes, escapes kept as written. The guard gives an
        // empty name for a lone quote at the very end.
        const std::string ime = json.substr(i + 1, kraj > i + 1 ? kraj - i - 2 : 0);
        rezultat.append(json, i, kraj - i);
        i = kraj;
        std::size_t posle = i;
        while (posle < json.size() && JeRazmak(json[posle])) ++posle;
        // Any other string is left as already copied. Whitespace skipped while looking for the
        // colon is not lost: the outer loop copies it next.
        if (posle >= json.size() || json[posle] != ':' || !JeLozinka(ime)) continue;
        ++posle;
        while (posle < json.size() && JeRazmak(json[posle])) ++posle;
        // Copies the whitespace, colon and whitespace unchanged, keeping the layout.
        rezultat.append(json, i, posle - i);
        rezultat += "\"***\"";
        // Resumes after the old value, so none of its bytes reach the result; an object or array
        // value is masked whole.
        i = PosleVrednosti(json, posle);
    }
    return rezultat;
}
