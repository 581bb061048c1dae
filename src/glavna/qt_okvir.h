#pragma once
// The main window's widgets as they were designed, and the window system's events as
// hooks. No logic here: the window (QtProzor) decides what the controls show and what
// each event means.
#include <QMainWindow>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class OkvirProzora final : public QMainWindow {
public:
    OkvirProzora();

    std::array<QLabel*, 4> labele{};     // lblSinhro, lblRacuni, lblPazar, lblVeresije
    std::array<QPushButton*, 4> dugmad{};  // btnSinhro, bntNovcano, btnProdaja, btnVeresija
    QProgressBar* cxPB = nullptr;
    QPushButton* bxSinhro = nullptr;    // status panel 0, the loop switch
    QPushButton* btnZatvori = nullptr;  // status panel 1
    QLabel* panel2 = nullptr;

    // A close from the title bar or the keyboard; true lets the window close.
    std::function<bool()> naZatvaranje;
    // The window was minimised, restored, or activated; called during the event, so a
    // hook must not show or hide the window itself.
    std::function<void()> naMinimizovanju;
    std::function<void()> naVracanju;
    std::function<void()> naAktiviranju;
    std::function<void()> naDvokliku;  // a double-click on the status bar

protected:
    void closeEvent(QCloseEvent* dogadjaj) override;
    void changeEvent(QEvent* dogadjaj) override;
    bool event(QEvent* dogadjaj) override;
};
