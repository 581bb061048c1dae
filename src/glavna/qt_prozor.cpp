#include "glavna/qt_prozor.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <array>

#include "glavna/glavna_forma.h"
#include "glavna/qt_okvir.h"
#include "platform/code_page.h"
#include "services/logging.h"

namespace {

// The system's texts are in the ANSI code page; the screen wants Unicode.
QString Tekst(const std::string& ansi) { return QString::fromStdString(platform::AnsiToUtf8(ansi)); }

// A flat button in the shop's colour (0x00BBGGRR), or in the default one for 0.
QString IzgledPrekidaca(unsigned boja) {
    QString izgled = "QPushButton { border: 1px solid #a0a0a0; padding: 2px;";
    if (boja != 0)
        izgled += QString(" background-color: rgb(%1, %2, %3);")
                      .arg(boja & 0xFF)
                      .arg((boja >> 8) & 0xFF)
                      .arg((boja >> 16) & 0xFF);
    return izgled + " }";
}

}  // namespace

QtProzor::QtProzor() : okvir_(std::make_unique<OkvirProzora>()) {
    okvir_->bxSinhro->setStyleSheet(IzgledPrekidaca(0));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        ikona_ = std::make_unique<QSystemTrayIcon>(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
}

QtProzor::~QtProzor() = default;

QWidget& QtProzor::Okvir() { return *okvir_; }

void QtProzor::Povezi(TGlavnaForma& forma) {
    forma_ = &forma;
    PoveziDogadjaje();
}

void QtProzor::PoveziDogadjaje() {
    TGlavnaForma& f = *forma_;
    OkvirProzora& o = *okvir_;
    using Klik = void (TGlavnaForma::*)();
    const std::array<Klik, 4> rucno{&TGlavnaForma::btnSinhroClick, &TGlavnaForma::bntNovcanoClick,
                                    &TGlavnaForma::btnProdajaClick, &TGlavnaForma::btnVeresijaClick};
    for (std::size_t i = 0; i < rucno.size(); ++i)
        QObject::connect(o.dugmad[i], &QPushButton::clicked, &o, [&f, klik = rucno[i]] { (f.*klik)(); });
    QObject::connect(o.bxSinhro, &QPushButton::clicked, &o, [&f] { f.bxSinhroClick(); });
    QObject::connect(o.btnZatvori, &QPushButton::clicked, &o, [&f] { f.btnZatvoriClick(); });
    o.naDvokliku = [&f] { f.sbStatusnaDblClick(); };
    o.naZatvaranje = [&f] { return f.FormClose(); };
    o.naAktiviranju = [&f, &o] { QTimer::singleShot(0, &o, [&f] { f.FormActivate(); }); };
    // Only the operator's own minimising and restoring are reported, and only when the
    // controller does not know of them yet.
    o.naMinimizovanju = [this, &f] {
        PosleDogadjaja([&f] {
            if (f.Snimak().prozorVidljiv) f.ApplicationEvents1Minimize();
        });
    };
    o.naVracanju = [this, &f, &o] {
        PosleDogadjaja([&f, &o] {
            if (o.isVisible() && !o.isMinimized() && !f.Snimak().prozorVidljiv) f.TrayIcon1DblClick();
        });
    };
    if (ikona_)
        QObject::connect(ikona_.get(), &QSystemTrayIcon::activated, &o, [&f](QSystemTrayIcon::ActivationReason razlog) {
            if (razlog == QSystemTrayIcon::Trigger || razlog == QSystemTrayIcon::DoubleClick) f.TrayIcon1DblClick();
        });
}

void QtProzor::PosleDogadjaja(std::function<void()> odgovor) {
    if (pomeram_) return;  // the window's own move
    QTimer::singleShot(0, okvir_.get(), [this, odgovor = std::move(odgovor)] {
        // A move that is already queued carries the controller's newer word.
        if (!zakazano_) odgovor();
    });
}

void QtProzor::Pokazi() {
    okvir_->showMinimized();
    pokazan_ = true;
    QTimer::singleShot(0, okvir_.get(), [this] { forma_->FormActivate(); });
}

void QtProzor::Osvezi(const StanjeForme& stanje) {
    OkvirProzora& o = *okvir_;
    const std::array<const std::string*, 4> labele{&stanje.lblSinhro, &stanje.lblRacuni, &stanje.lblPazar,
                                                   &stanje.lblVeresije};
    for (std::size_t i = 0; i < labele.size(); ++i) o.labele[i]->setText(Tekst(*labele[i]));
    for (std::size_t i = 0; i < o.dugmad.size(); ++i) {
        o.dugmad[i]->setEnabled(stanje.dugmeOmoguceno[i]);
        QFont slova = o.dugmad[i]->font();
        slova.setBold(stanje.dugmePodebljano[i]);
        o.dugmad[i]->setFont(slova);
    }
    o.bxSinhro->setText(Tekst(stanje.bxSinhroNatpis));
    o.bxSinhro->setEnabled(stanje.bxSinhroOmogucen);
    if (stanje.bxSinhroBoja != boja_) {
        boja_ = stanje.bxSinhroBoja;
        o.bxSinhro->setStyleSheet(IzgledPrekidaca(boja_));
    }
    o.panel2->setText(Tekst(stanje.panel2));
    // A bar ignores a value outside its range; the jobs may pass the end.
    const int najvise = std::max(stanje.napredakMax, 0);
    o.cxPB->setRange(0, najvise);
    o.cxPB->setValue(std::clamp(stanje.napredakPozicija, 0, najvise));

    // The controller passes through steps on the way (a close shows the window and
    // hides it again at once); the window moves only to where it ends up.
    if (stanje.prozorVidljiv == vidljiv_ && stanje.ikonaVidljiva == ikonaVidljiva_) return;
    vidljiv_ = stanje.prozorVidljiv;
    ikonaVidljiva_ = stanje.ikonaVidljiva;
    if (zakazano_) return;
    zakazano_ = true;
    QTimer::singleShot(0, okvir_.get(), [this] {
        zakazano_ = false;
        PomeriProzor();
    });
}

void QtProzor::PomeriProzor() {
    if (!pokazan_) return;
    if (ikona_) ikona_->setVisible(ikonaVidljiva_);
    OkvirProzora& o = *okvir_;
    pomeram_ = true;
    if (vidljiv_) {
        if (o.isHidden() || o.isMinimized()) {
            o.showNormal();
            o.raise();
            o.activateWindow();
        }
    } else if (ikona_) {
        if (!o.isHidden()) o.hide();
    } else if (!o.isMinimized()) {
        o.showMinimized();
    }
    pomeram_ = false;
}

void QtProzor::Poruka(const std::string& tekst) {
    // Nobody can dismiss a box on the offscreen platform: there it becomes a log line,
    // as in the headless form, so the program never waits on it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        Loguj(tekst, Critical);
        return;
    }
    QMessageBox::information(okvir_.get(), StanjeForme::kNaslov, Tekst(tekst));
}

void QtProzor::Zatvori() {
    if (forma_ != nullptr) forma_->FormClose();
}

void QtProzor::Zavrsi() {
    pokazan_ = false;  // for good
    if (ikona_) ikona_->hide();
    okvir_->hide();
    platform::MainThread::Current().Quit();
}
