#pragma once
// The outcome of a shared operation: success, the failure text and the produced value.
// Reading the value of a failed result throws std::runtime_error (deliberately not
// platform::Exception) so that callers which read it inside their own handler log the
// result's message.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

template <typename T>
class TRezultatOperacije {
public:
    TRezultatOperacije(bool uspeh, T vrednost, std::string poruka)
        : Uspeh(uspeh), Poruka(std::move(poruka)), Vrednost(std::move(vrednost)) {}
    TRezultatOperacije(const TRezultatOperacije&) = delete;
    TRezultatOperacije& operator=(const TRezultatOperacije&) = delete;

    bool DajUspeh() const { return Uspeh; }
    std::string DajPoruku() const { return Poruka; }

    // For pointer types the result does not own the object: the reader takes it over.
    T DajVrednost() const {
        if (!Uspeh) throw std::runtime_error(Poruka);
        return Vrednost;
    }

private:
    const bool Uspeh;
    const std::string Poruka;
    const T Vrednost;
};

// Takes over the object that a result of a pointer type holds; throws as DajVrednost
// does when the result is a failure.
template <typename T>
std::unique_ptr<T> Preuzmi(const std::unique_ptr<TRezultatOperacije<T*>>& rezultat) {
    return std::unique_ptr<T>(rezultat->DajVrednost());
}
