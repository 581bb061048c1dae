/*
 * Poruka sends messages to the log at Critical level; Zatvori calls FormClose on the linked form
 * and does nothing before Povezi; Zavrsi quits the current main thread.
 */
#include "glavna/bezglavi_prozor.h"

#include "glavna/glavna_forma.h"
#include "platform/main_thread.h"
#include "services/logging.h"
#include "services/logging_level.h"

void BezglaviProzor::Poruka(const std::string& tekst) { Loguj(tekst, Critical); }

void BezglaviProzor::Zatvori() {
    if (forma_ != nullptr) forma_->FormClose();
}

void BezglaviProzor::Zavrsi() { platform::MainThread::Current().Quit(); }
