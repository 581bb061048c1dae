/*
 * Each object makes its transfer the thread's current one and restores the previous on
 * destruction, so nested objects must end in reverse order.
 */
#include "services/zadrzana_veza.h"

#include "platform/curl_transfer.h"

namespace {

thread_local platform::CurlTransfer* tekuca = nullptr;

}  // namespace

ZadrzanaHttpVeza::ZadrzanaHttpVeza() : prenos_(std::make_unique<platform::CurlTransfer>()), prethodna_(tekuca) {
    tekuca = prenos_.get();
}

ZadrzanaHttpVeza::~ZadrzanaHttpVeza() { tekuca = prethodna_; }

platform::CurlTransfer* ZadrzanaHttpVeza::Tekuca() { return tekuca; }
