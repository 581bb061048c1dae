#pragma once
// The binding of the broker bridge library and the state of one connection attempt.
// The library stays mapped after the binding goes: threads of an earlier connection
// may still be finishing a delivery in its code.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "paketi/zec/mapa_zaglavlja.h"
#include "platform/dynamic_library.h"
#include "rabbitwrap/rabbitwrap.h"

// The registered message handler: headers, the delivery's pass-through value (a
// RabbitDelivery during the call) and the delivery token.
using TObradjivac = std::function<void(TMapaZaglavlja, intptr_t, int)>;

class DllWrapper {
public:
    // Loads the library (platform::LibraryError when it or one of its operations is missing).
    DllWrapper();
    DllWrapper(const DllWrapper&) = delete;
    DllWrapper& operator=(const DllWrapper&) = delete;

private:
    platform::DynamicLibrary Biblioteka;

public:
    decltype(&::Connect) Connect;
    decltype(&::ReadMessageMQ) ReadMessageMQ;
    decltype(&::DeclareRcvExchange) DeclareRcvExchange;
    decltype(&::SendMessageMQ) SendMessageMQ;
    decltype(&::GetSocketStatus) GetSocketStatus;
    decltype(&::Disconnect) Disconnect;
    decltype(&::AckMessageMQ) AckMessageMQ;
    decltype(&::StopConsuming) StopConsuming;
    decltype(&::ReturnsOver) ReturnsOver;

    std::atomic<bool> Konektovan{false};
    // Set by the connection attempt before it connects; read by the callbacks after.
    std::string NazivReda;

    void PostaviObradjivac(TObradjivac obradjivac);
    TObradjivac Obradjivac() const;

private:
    mutable std::mutex mutex_;
    TObradjivac obradjivac_;
};
