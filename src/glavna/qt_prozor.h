#pragma once
// The main window on a display: Qt widgets that draw the controller's state, and the
// operator's clicks, the tray icon and the window system's events handed to the
// controller. The tray icon is used where the desktop has a notification area;
// elsewhere "into the tray" means minimised, so the operator can still get back.
#include <functional>
#include <memory>
#include <string>

#include "glavna/prozor_forme.h"

class OkvirProzora;
class QSystemTrayIcon;
class QWidget;
class TGlavnaForma;

class QtProzor final : public ProzorForme {
public:
    QtProzor();
    ~QtProzor() override;
    QtProzor(const QtProzor&) = delete;
    QtProzor& operator=(const QtProzor&) = delete;

    void Povezi(TGlavnaForma& forma);
    // Shows the window minimised, as it starts, and treats the start as its first
    // activation (a minimised window is not activated by every window system).
    void Pokazi();

    void Osvezi(const StanjeForme& stanje) override;
    // A modal box.
    void Poruka(const std::string& tekst) override;
    void Zatvori() override;
    void Zavrsi() override;

    // The top-level widget; its controls carry their design names as object names.
    QWidget& Okvir();

private:
    void PoveziDogadjaje();
    void PomeriProzor();
    // The controller's answer to the window system's event, from the event loop.
    void PosleDogadjaja(std::function<void()> odgovor);

    std::unique_ptr<OkvirProzora> okvir_;
    std::unique_ptr<QSystemTrayIcon> ikona_;  // none without a notification area
    TGlavnaForma* forma_ = nullptr;
    // Where the controller wants the window and the icon; they move there once the
    // window was first shown.
    bool vidljiv_ = false;
    bool ikonaVidljiva_ = false;
    bool pokazan_ = false;
    bool zakazano_ = false;  // a move is queued
    bool pomeram_ = false;   // a move is being made
    unsigned boja_ = 0;      // the loop switch's colour last drawn
};
