/*
 * Builds the main window's controls at fixed positions and hands the window system's events to the
 * std::function hooks. The constructor places four job buttons, with a label beside each, in a
 * field above a progress bar. It puts the stop switch, the close button and a text panel into a
 * custom status bar. closeEvent, changeEvent and event only call whichever hooks are set: an unset
 * hook means nothing is called, and for a close it means the close is refused.
 */
#include "glavna/qt_okvir.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "glavna/stanje_forme.h"

namespace {

// The status bar hands its double-click to the window.
class StatusnaTraka final : public QStatusBar {
public:
    // The bar keeps a reference to the window's naDvokliku member rather than a copy, so a hook
    // assigned after construction is the one that gets called.
    explicit StatusnaTraka(std::function<void()>& naDvokliku) : naDvokliku_(naDvokliku) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (naDvokliku_) naDvokliku_();
    }

private:
    std::function<void()>& naDvokliku_;
};

QFont SegoeUi() { return QFont("Segoe UI", 9); }

QPushButton* Dugme(QWidget* roditelj, const char* ime, const char* natpis, int levo, int vrh) {
    auto* dugme = new QPushButton(natpis, roditelj);
    dugme->setObjectName(ime);
    // Each button is 113 by 25 at absolute coordinates inside a field that has no layout of its
    // own.
    dugme->setGeometry(levo, vrh, 113, 25);
    return dugme;
}

QLabel* Labela(QWidget* roditelj, const char* ime, int vrh, int sirina) {
    auto* labela = new QLabel(roditelj);
    labela->setObjectName(ime);
    // Every label starts at x 143, just right of the buttons, which end at 24 + 113 = 137.
    labela->setGeometry(143, vrh, sirina, 15);
    return labela;
}

}  // namespace

OkvirProzora::OkvirProzora() {
    setWindowTitle(StanjeForme::kNaslov);
    setFont(SegoeUi());

    auto* sadrzaj = new QWidget(this);
    auto* raspored = new QVBoxLayout(sadrzaj);
    raspored->setContentsMargins(0, 0, 0, 0);
    raspored->setSpacing(0);
    auto* polje = new QWidget(sadrzaj);
    // The array order is the operation-code order of StanjeForme, and Osvezi pairs each index with
    // the matching state entry.
    labele = {Labela(polje, "lblSinhro", 34, 330), Labela(polje, "lblRacuni", 69, 250),
              Labela(polje, "lblPazar", 108, 250), Labela(polje, "lblVeresije", 148, 250)};
    dugmad = {Dugme(polje, "btnSinhro", "Sinhronizacija", 24, 30),
              Dugme(polje, "bntNovcano", "Pojedinacni racuni", 24, 65),
              Dugme(polje, "btnProdaja", "Prenos pazara", 24, 104),
              Dugme(polje, "btnVeresija", "Prenos veresije", 24, 144)};
    // Stretch 1 gives the field all spare height, while the progress bar keeps its natural height
    // at the bottom.
    raspored->addWidget(polje, 1);
    cxPB = new QProgressBar(sadrzaj);
    cxPB->setObjectName("cxPB");
    cxPB->setTextVisible(false);
    raspored->addWidget(cxPB);
    setCentralWidget(sadrzaj);

    // The bar refers to naDvokliku itself, so a hook assigned later by the window code takes
    // effect.
    auto* traka = new StatusnaTraka(naDvokliku);
    traka->setObjectName("sbStatusna");
    traka->setFont(SegoeUi());
    traka->setSizeGripEnabled(false);
    bxSinhro = new QPushButton("Zaustavi", traka);
    bxSinhro->setObjectName("bxSinhro");
    bxSinhro->setEnabled(false);
    bxSinhro->setFixedWidth(150);
    btnZatvori = new QPushButton("Zatvori", traka);
    btnZatvori->setObjectName("btnZatvori");
    btnZatvori->setFixedWidth(100);
    btnZatvori->setStyleSheet("QPushButton { border: 1px solid #a0a0a0; padding: 2px; }");
    panel2 = new QLabel("Slanje pazara", traka);
    panel2->setObjectName("panel2");
    panel2->setFixedWidth(150);
    traka->addWidget(bxSinhro);
    traka->addWidget(btnZatvori);
    traka->addWidget(panel2);
    // Stretch 1 lets this empty label take the remaining width, which keeps the three fixed-width
    // panels on the left.
    traka->addWidget(new QLabel(traka), 1);  // panel 3, never written
    setStatusBar(traka);

    resize(493, 237);
    move(0, 0);
}

// With no hook, the expression is false and the close is ignored, so the window closes only when
// naZatvaranje returns true.
void OkvirProzora::closeEvent(QCloseEvent* dogadjaj) { dogadjaj->setAccepted(naZatvaranje && naZatvaranje()); }

void OkvirProzora::changeEvent(QEvent* dogadjaj) {
    // The base class handles the state change first, and the hooks then see the new state.
    QMainWindow::changeEvent(dogadjaj);
    if (dogadjaj->type() != QEvent::WindowStateChange) return;
    // The cast is valid only because the type was checked as WindowStateChange just above.
    const auto staro = static_cast<QWindowStateChangeEvent*>(dogadjaj)->oldState();
    if (isMinimized()) {
        if (naMinimizovanju) naMinimizovanju();
    } else if ((staro & Qt::WindowMinimized) && naVracanju) {
        naVracanju();
    }
}

bool OkvirProzora::event(QEvent* dogadjaj) {
    // The hook runs before the base class handles activation; the event is still passed on, and
    // the base class's result is returned.
    if (dogadjaj->type() == QEvent::WindowActivate && naAktiviranju) naAktiviranju();
    return QMainWindow::event(dogadjaj);
}
