/*
 * Loads the library found at the RabbitWrap place, kept loaded until the process ends, and
 * resolves each exported function by name into a member pointer. Each pointer's type is taken from
 * the member's own declaration through decltype. The handler obradjivac_ is replaced and read
 * under mutex_, so it can be set from one thread and fetched from another.
 */
#include "paketi/zec/dll_wrapper.h"

#include "platform/places.h"

// Members are initialized in declaration order, so Biblioteka has to be declared before the
// function members that are initialized from it.
DllWrapper::DllWrapper()
    : Biblioteka(platform::Where(platform::Place::RabbitWrap), platform::DynamicLibrary::Unloading::AtProcessEnd),
      Connect(Biblioteka.Function<std::remove_pointer_t<decltype(Connect)>>("Connect")),
      ReadMessageMQ(Biblioteka.Function<std::remove_pointer_t<decltype(ReadMessageMQ)>>("ReadMessageMQ")),
      DeclareRcvExchange(
          Biblioteka.Function<std::remove_pointer_t<decltype(DeclareRcvExchange)>>("DeclareRcvExchange")),
      SendMessageMQ(Biblioteka.Function<std::remove_pointer_t<decltype(SendMessageMQ)>>("SendMessageMQ")),
      GetSocketStatus(Biblioteka.Function<std::remove_pointer_t<decltype(GetSocketStatus)>>("GetSocketStatus")),
      Disconnect(Biblioteka.Function<std::remove_pointer_t<decltype(Disconnect)>>("Disconnect")),
      AckMessageMQ(Biblioteka.Function<std::remove_pointer_t<decltype(AckMessageMQ)>>("AckMessageMQ")),
      StopConsuming(Biblioteka.Function<std::remove_pointer_t<decltype(StopConsuming)>>("StopConsuming")),
      ReturnsOver(Biblioteka.Function<std::remove_pointer_t<decltype(ReturnsOver)>>("ReturnsOver")) {}

void DllWrapper::PostaviObradjivac(TObradjivac obradjivac) {
    const std::lock_guard<std::mutex> lock(mutex_);
    obradjivac_ = std::move(obradjivac);
}

TObradjivac DllWrapper::Obradjivac() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can invoke the handler after the lock is released.
    return obradjivac_;
}
