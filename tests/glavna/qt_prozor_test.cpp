// The window on Qt's offscreen platform over the controller with recording modules:
// what it shows, the picture of it, and how its events reach the controller.
#include "glavna/qt_prozor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <memory>
#include <set>
#include <string>

#include "glavna/glavna_forma.h"
#include "glavna/qt_main_thread.h"
#include "platform/task_pool.h"
#include "support/glavna/moduli_zapis.h"
#include "support/glavna/qt_aplikacija.h"
#include "support/shop.h"

namespace glavna_test {
namespace {

// Builds the controller over recording modules and the Qt window; the Qt main thread is installed
// first, so work the controller sends to the main thread reaches this loop.
class QtProzorTest : public ::testing::Test {
protected:
    QtProzorTest() {
        platform::MainThread::Install(&glavna);
        PodesavanjaForme podesavanja;
        podesavanja.nazivPrograma = "pkolvira-proba";
        forma = std::make_unique<TGlavnaForma>(moduli, prozor, pool, podesavanja);
        prozor.Povezi(*forma);
    }
    // Modules are let go first, so that a task held in them can move on before ZavrsiZadatke is
    // called for the remaining tasks.
    ~QtProzorTest() override {
        moduli.Pusti();
        glavna.Quit();  // a task that still waits for the main thread gives up
        forma->ZavrsiZadatke();
    }

    // Finds a child of the window's frame by object name and type T; a name that finds nothing is
    // reported with that name.
    template <typename T>
    T& Kontrola(const char* ime) {
        T* kontrola = prozor.Okvir().findChild<T*>(ime);
        EXPECT_NE(kontrola, nullptr) << ime;
        return *kontrola;
    }
    std::string Tekst(const char* labela) { return Kontrola<QLabel>(labela).text().toStdString(); }
    // Enabled state of btnSinhro, bntNovcano, btnProdaja and btnVeresija in that order, compared
    // as one array.
    std::array<bool, 4> OmogucenaDugmad() {
        return {Kontrola<QPushButton>("btnSinhro").isEnabled(), Kontrola<QPushButton>("bntNovcano").isEnabled(),
                Kontrola<QPushButton>("btnProdaja").isEnabled(), Kontrola<QPushButton>("btnVeresija").isEnabled()};
    }
    // Not in front of the operator: in the tray, or minimised where there is no tray.
    bool Sklonjen() { return !prozor.Okvir().isVisible() || prozor.Okvir().isMinimized(); }

    // The connection entries that the replication step reads; no database is reached.
    test_support::Shop prodavnica{{.databases = test_support::ShopDatabases::None}};
    ModuliZapis moduli;
    platform::TaskPool pool;
    // Declared before glavna and prozor, so by declaration order the QApplication is there when
    // they are constructed.
    QApplication& aplikacija = QtAplikacija();
    platform::QtMainThread glavna;
    QtProzor prozor;
    // Made in the constructor body, since it takes the modules, the window and the pool that are
    // built before it.
    std::unique_ptr<TGlavnaForma> forma;
};

// A left-button double click 5 px from the right edge at half height, sent with sendEvent, so it
// is handled before the call returns.
void DvoklikNa(QWidget& kontrola) {
    const QPointF tacka(kontrola.width() - 5, kontrola.height() / 2);
    QMouseEvent dvoklik(QEvent::MouseButtonDblClick, tacka, kontrola.mapToGlobal(tacka), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&kontrola, &dvoklik);
}

TEST_F(QtProzorTest, ShowsTheControllersStateAndItsPicture) {
    forma->Status();
    // Each double-click on the status bar flips the loop switch.
    QPushButton& prekidac = Kontrola<QPushButton>("bxSinhro");
    // Enabled, disabled, enabled: the switch starts disabled and each double click flips it.
    for (const bool omogucen : {true, false, true}) {
        DvoklikNa(Kontrola<QStatusBar>("sbStatusna"));
        EXPECT_EQ(prekidac.isEnabled(), omogucen);
    }

    // Zadrzi holds the modules, so the run the click starts is still going while the window is
    // checked.
    moduli.Zadrzi();
    Kontrola<QPushButton>("btnSinhro").click();
    // The replication step moves the bar through the main thread, then waits.
    ASSERT_TRUE(ObradjujDok([&] { return moduli.Broj("NovaSinhro") == 1; }));
    // 7 of the maximum 10 checked below.
    ASSERT_TRUE(ObradjujDok([&] { return Kontrola<QProgressBar>("cxPB").value() == 7; }));

    QWidget& okvir = prozor.Okvir();
    okvir.show();
    const QPixmap slika = okvir.grab();
    const std::string putanja = std::string(KOLVIRA_SNIMCI) + "/glavni_prozor.png";
    EXPECT_TRUE(slika.save(QString::fromStdString(putanja), "PNG")) << putanja;
    const QImage piksli = slika.toImage();
    EXPECT_EQ(piksli.size(), okvir.size());
    std::set<QRgb> boje;
    // Every second pixel in each direction is sampled; more than 10 distinct colours is taken as
    // drawn controls.
    for (int y = 0; y < piksli.height(); y += 2)
        for (int x = 0; x < piksli.width(); x += 2) boje.insert(piksli.pixel(x, y));
    EXPECT_GT(boje.size(), 10u) << "the picture shows controls, not one blank surface";

    EXPECT_EQ(okvir.windowTitle().toStdString(), "Kolvira");
    EXPECT_EQ(Tekst("lblSinhro"), "Za prebacivanje: 3 id: 12 max: 40 / 43");
    EXPECT_EQ(Tekst("lblRacuni"), "Broj neprenetih: 7");
    EXPECT_EQ(Tekst("lblPazar"), "Dana za slanje: 2");
    EXPECT_EQ(Tekst("lblVeresije"), "");
    EXPECT_EQ(Tekst("panel2"), "Sinhronizacija");
    EXPECT_EQ(Kontrola<QProgressBar>("cxPB").maximum(), 10);
    EXPECT_EQ(OmogucenaDugmad(), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(Kontrola<QPushButton>("btnSinhro").text().toStdString(), "Sinhronizacija");
    EXPECT_FALSE(prekidac.isEnabled()) << "a manual run locks the loop switch";
    EXPECT_EQ(prekidac.text().toStdString(), "Pokreni sinhro");
    EXPECT_NE(prekidac.styleSheet().toStdString().find("rgb(202, 240, 164)"), std::string::npos);
    EXPECT_EQ(Kontrola<QPushButton>("btnZatvori").text().toStdString(), "Zatvori");

    // Pusti lets the held run finish; the wait is for Busy() to turn false.
    moduli.Pusti();
    ASSERT_TRUE(ObradjujDok([&] { return !forma->Busy(); }));
    EXPECT_EQ(Tekst("panel2"), "Zaustavljeno");
    EXPECT_EQ(OmogucenaDugmad(), (std::array<bool, 4>{true, true, true, true}));
    // After the manual run ends the switch stays disabled, not the enabled state the double clicks
    // left.
    EXPECT_FALSE(prekidac.isEnabled());
}

TEST_F(QtProzorTest, StartsInTheTrayTheTitleBarOnlyHidesItAndTheCloseButtonEndsTheProgram) {
    QWidget& okvir = prozor.Okvir();
    // Pokazi is the first activation, which puts the window in the tray, not in front of the
    // operator.
    prozor.Pokazi();
    ASSERT_TRUE(ObradjujDok([&] { return forma->Snimak().ikonaVidljiva; })) << "the start is the first activation";
    EXPECT_TRUE(Sklonjen());

    forma->TrayIcon1DblClick();
    EXPECT_TRUE(ObradjujDok([&] { return okvir.isVisible() && !okvir.isMinimized(); }));

    // close() returns false: the title bar's close is refused and only hides the window, and the
    // controller stays open.
    EXPECT_FALSE(okvir.close());
    EXPECT_FALSE(forma->Snimak().prozorVidljiv);
    EXPECT_TRUE(ObradjujDok([&] { return Sklonjen(); }));
    EXPECT_FALSE(forma->Zatvorena());

    // The operator brings it back, then minimises it: the controller follows.
    okvir.showNormal();
    ASSERT_TRUE(ObradjujDok([&] { return forma->Snimak().prozorVidljiv; }));
    // Minimising from outside is reported back: the controller's snapshot turns prozorVidljiv
    // false.
    okvir.showMinimized();
    ASSERT_TRUE(ObradjujDok([&] { return !forma->Snimak().prozorVidljiv; }));
    EXPECT_TRUE(ObradjujDok([&] { return Sklonjen(); }));

    // Unlike the title bar, this button closes for real: Zatvorena() turns true and the window is
    // hidden.
    Kontrola<QPushButton>("btnZatvori").click();
    EXPECT_TRUE(forma->Zatvorena());
    EXPECT_FALSE(okvir.isVisible());
    EXPECT_FALSE(glavna.Queue([] {})) << "the accepted close ends the event loop";
    EXPECT_TRUE(ObradjujDok([&] { return prodavnica.Log().HasEnding("Gasim aplikaciju pkolvira."); }));
}

}  // namespace
}  // namespace glavna_test
