// What the designer waits for on a real display: from a key to the repaint it causes, and from
// a click to a window painted. Run it on an X server (a desktop, or Xvfb):
//
//   xvfb-run -a -s "-screen 0 1366x768x24" build/bench/bench_latency
//
// It prints the median (p50), the 99th percentile and the worst case of
//   open sizing window   "Analisi Tecnica": the window built, filled with the 7,894 comuni, its
//                        first design computed, shown and painted (10 runs, unloaded between)
//   open detail          "&Dettagli": the detail built on first use, refilled, shown and
//                        painted (20 runs, OK back between)
//   key to repaint       1,000 keystrokes: Up and Down in the tilt and azimuth fields, digits
//                        typed over the quantity of a phase; each key is a key event sent to the
//                        field with the focus, and the time runs until the window's last repaint
//                        caused by it has been flushed to the X server
//   locality to yield map  with the map shown, another comune chosen: until the new map is
//                        painted (50 runs)
// The detail and the keys work on a design with a kit on each phase, a consumption and a 10 kWh
// battery, as a household's offer has: every change also estimates the self-consumption.
// Keys and clicks go through Qt's event delivery, as those of the X server do; the repaint is the
// window system's own (xcb backing store), not the offscreen platform's.
#include "benchsupport.h"
#include "detail/frmlistino.h"
#include "shell/sharedstate.h"
#include "sizing/frmuno.h"
#include "sizing/yieldmapview.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace solvan;

namespace {

// Notes when a top-level window has finished a repaint (its update request handled: widgets
// painted into the backing store and the store flushed to the window system).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool repaint =
            event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
        const bool done = QApplication::notify(receiver, event);
        if (repaint) {
            lastRepaint = clock.nsecsElapsed();
            ++repaints;
        }
        return done;
    }

    QElapsedTimer clock;
    qint64 lastRepaint = 0;
    qint64 repaints = 0;
};

TimedApplication* app() {
    return static_cast<TimedApplication*>(qApp);
}

// Handles everything the event queue holds, including what the handled events post in turn,
// until a pass finds nothing to do. Returns the time of the last repaint since `start`, in ms.
double settle(qint64 start) {
    const qint64 before = app()->repaints;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int idle = 0;
    // Two empty passes in a row: the chart posts its scene update from within a repaint.
    while (idle < 2) {
        idle = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
    }
    if (app()->repaints == before) {
        return 0.0;
    }
    return double(app()->lastRepaint - start) / 1e6;
}

struct Figures {
    double p50, p99, worst;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    return {at(0.50), at(0.99), ms.back()};
}

void print(const char* what, const std::vector<double>& ms) {
    const Figures f = figures(ms);
    std::printf("%-22s n=%-5zu p50 %7.2f ms   p99 %7.2f ms   worst %7.2f ms\n", what, ms.size(),
                f.p50, f.p99, f.worst);
}

void sendKey(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Waits for the window system to map and expose `w` (not timed apart: part of opening it).
void waitExposed(QWidget* w) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (!w->windowHandle() || !w->windowHandle()->isExposed()) {
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::vector<double> openSizingWindow() {
    std::vector<double> ms;
    for (int i = 0; i < 10; ++i) {
        const qint64 start = app()->clock.nsecsElapsed();
        ui::frmUno* w = ui::frmUno::instance();
        w->show();
        waitExposed(w);
        ms.push_back(settle(start));
        ui::frmUno::unload();
        settle(app()->clock.nsecsElapsed());
    }
    return ms;
}

// A kit on each phase, as an offer has, so that the detail has every row to fill.
ui::frmUno* sizingWithKits() {
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    waitExposed(w);
    const ui::frmUno::Controls& c = w->controls();
    c.cboKitFase[0]->setCurrentIndex(5);
    c.cboKitFase[1]->setCurrentIndex(8);
    c.cboKitFase[2]->setCurrentIndex(10);
    // A household with a consumption and a battery: every change also estimates the
    // self-consumption.
    c.txtPtzaImp->setText(QStringLiteral("6"));
    c.txtConsumo->setText(QStringLiteral("4000"));
    c.cboBatteria->setCurrentIndex(2);
    settle(app()->clock.nsecsElapsed());
    return w;
}

std::vector<double> openDetail() {
    std::vector<double> ms;
    ui::frmUno* w = sizingWithKits();
    for (int i = 0; i < 20; ++i) {
        const qint64 start = app()->clock.nsecsElapsed();
        w->controls().CmdDettagli->click();
        ui::frmListino* detail = ui::frmListino::loaded();
        waitExposed(detail);
        ms.push_back(settle(start));
        detail->cmdOK_Click();
        waitExposed(w);
        settle(app()->clock.nsecsElapsed());
    }
    return ms;
}

std::vector<double> keyToRepaint() {
    ui::frmUno* w = sizingWithKits();
    const ui::frmUno::Controls& c = w->controls();
    w->activateWindow();
    std::vector<double> ms;
    ms.reserve(1000);
    int unchanged = 0;
    const qint64 repaintsBefore = app()->repaints;
    // Tilt between 30 and 35, azimuth between 0 and -5, quantities 1..3: every key changes a
    // figure, none leaves the ranges.
    for (int i = 0; i < 1000; ++i) {
        const int round = i / 10;
        const int step = i % 10;
        QLineEdit* field = nullptr;
        int key = 0;
        QString text;
        switch (round % 3) {
            case 0:
                field = c.txtTilt;
                key = step < 5 ? Qt::Key_Up : Qt::Key_Down;
                break;
            case 1:
                field = c.txtAzimut;
                key = step < 5 ? Qt::Key_Down : Qt::Key_Up;
                break;
            default:
                field = c.txtLinea[step % 3];
                // 1, 2, 3 in turn on each phase, so that every key changes the quantity.
                key = Qt::Key_1 + (i / 3) % 3;
                text = QString(QChar(u'1' + (i / 3) % 3));
                break;
        }
        if (QApplication::focusWidget() != field) {
            field->setFocus(Qt::TabFocusReason);
            settle(app()->clock.nsecsElapsed());
        }
        if (!text.isEmpty()) {
            field->selectAll();  // typing over the quantity, as the designer does
        }
        const qint64 start = app()->clock.nsecsElapsed();
        const QString before = c.txtEnergiaI->text() + c.lblsumKwhIncl->text();
        sendKey(field, key, text);
        ms.push_back(settle(start));
        if (c.txtEnergiaI->text() + c.lblsumKwhIncl->text() == before) {
            ++unchanged;
        }
    }
    std::printf("(%.2f repaints a key)\n", double(app()->repaints - repaintsBefore) / 1000.0);
    if (unchanged > 0) {
        std::printf("(%d of the keys changed no figure)\n", unchanged);
    }
    return ms;
}

// With the yield map shown, another locality: from the choice to the new map painted (the
// planes computed on the worker threads, the image and contours made, the window repainted).
std::vector<double> localityToMap() {
    ui::frmUno* w = ui::frmUno::instance();
    w->show();
    waitExposed(w);
    const ui::frmUno::Controls& c = w->controls();
    c.cmdMappa->click();
    c.picMappaResa->waitForMap();
    settle(app()->clock.nsecsElapsed());
    bool arrived = false;
    QObject::connect(c.picMappaResa, &ui::YieldMapView::mapChanged, [&arrived] { arrived = true; });
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        arrived = false;
        const qint64 start = app()->clock.nsecsElapsed();
        // Comuni spread over the country: every choice is another site.
        c.cboCitta->setCurrentIndex((i * 157 + 40) % c.cboCitta->count());
        while (!arrived) {
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        }
        ms.push_back(settle(start));
    }
    c.cmdMappa->click();
    settle(app()->clock.nsecsElapsed());
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "bench_latency: needs a display (xvfb-run -a -s \"-screen 0 1366x768x24\" "
                     "build/bench/bench_latency)\n");
        return 2;
    }
    TimedApplication application(argc, argv);
    application.clock.start();
    QTemporaryDir dir;
    bench::openReferenceSession(dir, 4242);
    std::printf("platform %s, %d comuni in the list\n",
                qUtf8Printable(QGuiApplication::platformName()), 7894);
    print("open sizing window", openSizingWindow());
    print("open detail", openDetail());
    print("key to repaint", keyToRepaint());
    print("locality to yield map", localityToMap());
    ui::frmListino::unload();
    ui::frmUno::unload();
    glb::gDb.reset();
    return 0;
}
