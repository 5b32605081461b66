/*
 * Draws a map of how every tilt and azimuth compares with the best yearly irradiation at a site,
 * computing the map off the UI thread. setSite stores the site and, when the view is visible,
 * start hands calc::computeYieldMap to the global thread pool. The result comes back as a queued
 * call on the application object, where it is dropped unless the site still matches; accept then
 * turns it into an image and four contour paths. paintEvent stretches the image over plotRect and
 * draws contours, axes and the two planes through matching coordinate mappings, which planeAt
 * inverts for clicks. pending_ counts maps in flight, so waitForMap can drain them.
 */
#include "sizing/yieldmapview.h"

#include "core/runerror.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace solvan::ui {

namespace {

// Contour levels as shares of the best yearly value. The first level is drawn darker and thicker
// in paintEvent, and the count must equal the size of contours_.
constexpr std::array<double, 4> kLevels{0.95, 0.90, 0.80, 0.70};

// Red at half the best yearly irradiation or less, through yellow, to green at the best.
QRgb colour(double share) {
    // Maps share 0.5..1 to t 0..1. For example, share 0.75 gives t 0.5, a hue of 0.165 between red
    // (0) and green (about 0.33), and value 0.875; any share at or below 0.5 is plain red.
    const double t = std::clamp((share - 0.5) / 0.5, 0.0, 1.0);
    return QColor::fromHsvF(float(t * 0.33), 0.75f, float(0.80 + 0.15 * t)).rgb();
}

// Contour of `level` over the grid of shares by marching squares: one straight segment per
// cell the level crosses, in grid coordinates (x = azimuth + 180, y = tilt).
QPainterPath contour(const std::vector<float>& kwh, float best, double level) {
    QPainterPath path;
    const int w = calc::YieldMap::kAzimuths;
    const int h = calc::YieldMap::kTilts;
    // Signed distance from the level, negative where a plane gets less than level times the best
    // value. The index y * w + x is the same row-major layout that accept reads.
    auto v = [&](int x, int y) { return double(kwh[std::size_t(y * w + x)]) / best - level; };
    auto cross = [](QPointF a, QPointF b, double va, double vb) {
        // Linear interpolation along the edge. This is only called on a sign change, so va - vb is
        // never zero. With va 0.02 and vb -0.06, t is 0.25 of the way from a to b.
        const double t = va / (va - vb);
        return a + (b - a) * t;
    };
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            const QPointF p[4] = {{double(x), double(y)}, {double(x + 1), double(y)},
                                  {double(x + 1), double(y + 1)}, {double(x), double(y + 1)}};
            const double c[4] = {v(x, y), v(x + 1, y), v(x + 1, y + 1), v(x, y + 1)};
            QPointF hits[4];
            int n = 0;
            for (int e = 0; e < 4; ++e) {
                const int f = (e + 1) % 4;
                // A corner exactly on the level counts as above it, so each edge is crossed at
                // most once and a cell has 0, 2 or 4 crossings.
                if ((c[e] < 0) != (c[f] < 0)) {
                    hits[n++] = cross(p[e], p[f], c[e], c[f]);
                }
            }
            // Crossings are joined in edge order. In a four-crossing saddle cell, this pairs the
            // first two edges and the last two.
            for (int i = 0; i + 1 < n; i += 2) {
                path.moveTo(hits[i]);
                path.lineTo(hits[i + 1]);
            }
        }
    }
    return path;
}

}  // namespace

YieldMapView::YieldMapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picMappaResa"));
    setMinimumSize(420, 168);
    setCursor(Qt::CrossCursor);
    setToolTip(QStringLiteral("Un clic sceglie tilt e azimut del punto"));
}

void YieldMapView::setSite(double latitude, const std::array<float, 12>& H, float albedo) {
    const Site site{latitude, H, albedo};
    // An unchanged site keeps the current map and any computation already under way.
    if (site_ == site) {
        return;
    }
    site_ = site;
    // Marks map_ as stale. The old map stays on screen until the new one arrives or fails, and a
    // hidden view waits for showEvent to compute.
    mapForSite_ = false;
    if (isVisible()) {
        start();
    }
}

void YieldMapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starts only when the map shown is not already for the current site, so hiding and showing
    // again costs nothing.
    if (!mapForSite_) {
        start();
    }
}

void YieldMapView::start() {
    // With no site there is nothing to compute and pending_ is not raised, so waitForMap returns
    // at once.
    if (!site_) {
        return;
    }
    const Site site = *site_;
    // Set before the task runs, so showEvent and waitForMap do not start a second computation for
    // the same site.
    mapForSite_ = true;
    // Raised and lowered only on the UI thread; the worker never touches the view's members.
    ++pending_;
    // The worker only carries the guard along. It is tested inside the queued call, on the UI
    // thread.
    QPointer<YieldMapView> self(this);
    QThreadPool::globalInstance()->start([self, site] {
        std::optional<calc::YieldMap> map;
        try {
            map = calc::computeYieldMap(site.latitude, site.H, site.albedo);
        } catch (const RunError&) {
            // A site the model cannot compute (latitude 0): no map; the window reports it.
        }
        // Back on the UI thread, through the application object (the view may be gone by then:
        // the QPointer says so). A map finished while the program ends is dropped.
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [self, site, map = std::move(map)]() mutable {
                if (!self) {
                    return;
                }
                --self->pending_;
                // A result for a site that was replaced in the meantime still lowers pending_ but
                // is discarded; the newer computation brings its own map.
                if (self->site_ == site) {
                    if (map) {
                        self->accept(site, std::move(*map));
                    } else {
                        // Clears the previous site's map, so its image and best plane are not
                        // shown for the new site.
                        self->map_.reset();
                        self->update();
                        Q_EMIT self->mapChanged();
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

// Converts the grid once per map, so painting only scales an image and draws ready paths. Each
// pixel is colour(kwh / bestKwh).
void YieldMapView::accept(const Site&, calc::YieldMap map) {
    const int w = calc::YieldMap::kAzimuths;
    const int h = calc::YieldMap::kTilts;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Row 0 of the image is the top: the steepest planes.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            line[x] = colour(double(map.kwh[std::size_t(y * w + x)]) / map.bestKwh);
        }
    }
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        contours_[i] = contour(map.kwh, map.bestKwh, kLevels[i]);
    }
    image_ = std::move(image);
    map_ = std::move(map);
    update();
    Q_EMIT mapChanged();
}

void YieldMapView::setOrientation(int tilt, int azimuth) {
    // Repaints only when the mark actually moves.
    if (tilt == tilt_ && azimuth == azimuth_) {
        return;
    }
    tilt_ = tilt;
    azimuth_ = azimuth;
    update();
}

QString YieldMapView::bestText() const {
    if (!map_) {
        return {};
    }
    // The figure is rounded and printed without decimals. The Italian locale groups thousands with
    // a dot, so 1712 reads "1.712".
    return QStringLiteral("Ottimo: tilt %1°, azimut %2°, %3 kWh/m² anno")
        .arg(map_->bestTilt)
        .arg(map_->bestAzimuth)
        .arg(QLocale(QLocale::Italian, QLocale::Italy).toString(std::round(map_->bestKwh), 'f', 0));
}

void YieldMapView::waitForMap() {
    if (!mapForSite_) {
        start();
    }
    // Waits for every task of the global pool, not only this view's. Finished results then sit as
    // queued calls on the application.
    QThreadPool::globalInstance()->waitForDone();
    // Runs the event loop until each queued result has been delivered and has lowered pending_.
    while (pending_ > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

QRectF YieldMapView::plotRect() const {
    // The margins leave room for the tilt labels on the left (52), the title line on top (22) and
    // the azimuth labels and caption below (30).
    return QRectF(rect()).adjusted(52, 22, -26, -30);
}

std::optional<std::pair<int, int>> YieldMapView::planeAt(QPointF point) const {
    const QRectF r = plotRect();
    if (!r.contains(point)) {
        return std::nullopt;
    }
    // The width maps to 360° starting at -180. With a 342-pixel plot (widget 420 wide), a click
    // 171 pixels in gives 180 - 180, an azimuth of 0.
    const int azimuth = int(std::lround((point.x() - r.left()) / r.width() * 360.0)) - 180;
    // The height maps to 90° upward from the bottom edge. With a 116-pixel plot (widget 168 high),
    // a click 58 pixels above the bottom gives tilt 45.
    const int tilt = int(std::lround((r.bottom() - point.y()) / r.height() * 90.0));
    // Clamped to 0..90 and -180..180; first is the tilt, second the azimuth.
    return std::pair{std::clamp(tilt, 0, 90), std::clamp(azimuth, -180, 180)};
}

void YieldMapView::mousePressEvent(QMouseEvent* event) {
    // A click picks a plane only while a map is shown; the event is passed on in every case.
    if (event->button() == Qt::LeftButton && map_) {
        if (const auto plane = planeAt(event->position())) {
            Q_EMIT orientationPicked(plane->first, plane->second);
        }
    }
    QWidget::mousePressEvent(event);
}

void YieldMapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRectF r = plotRect();
    p.setPen(palette().color(QPalette::WindowText));
    // Without a map, the plot shows text instead: one message when no site is set, another when a
    // site is set but has no map.
    if (!map_) {
        p.drawText(r, Qt::AlignCenter,
                   site_ ? QStringLiteral("Calcolo della mappa di resa...")
                         : QStringLiteral("Nessuna località"));
        return;
    }
    p.drawImage(r, image_);

    // Contours, drawn in grid coordinates mapped onto the plot (tilt up).
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QTransform toPlot;
    toPlot.translate(r.left(), r.bottom());
    // Grid point (0, 0) lands on the bottom-left corner and the last azimuth and tilt on the
    // top-right. The negative y scale puts steeper planes higher, as in the image.
    toPlot.scale(r.width() / (calc::YieldMap::kAzimuths - 1), -r.height() / (calc::YieldMap::kTilts - 1));
    p.setTransform(toPlot, true);
    for (std::size_t i = 0; i < contours_.size(); ++i) {
        QPen pen(QColor(30, 30, 30, i == 0 ? 230 : 150));
        // A cosmetic pen keeps its width in screen pixels despite the uneven scale of the
        // transform.
        pen.setCosmetic(true);
        pen.setWidthF(i == 0 ? 1.6 : 1.0);
        p.setPen(pen);
        p.drawPath(contours_[i]);
    }
    // Returns to the untransformed painter, so axes and text are placed in widget pixels.
    p.restore();

    // Axes: azimuth with its compass points, tilt every 15°.
    p.setPen(palette().color(QPalette::WindowText));
    const QFont small = font();
    p.setFont(small);
    // Ticks every 45°, with azimuth 0 marked S, -90 E and ±180 N, on the same x mapping as
    // planeAt.
    for (int a = -180; a <= 180; a += 45) {
        const double x = r.left() + (a + 180) / 360.0 * r.width();
        p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 3));
        const QString name = a == -180 || a == 180 ? QStringLiteral("N")
                             : a == -90            ? QStringLiteral("E")
                             : a == 0              ? QStringLiteral("S")
                             : a == 90             ? QStringLiteral("O")
                                                   : QString();
        const QString text = QString::number(a) + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
        p.drawText(QRectF(x - 30, r.bottom() + 3, 60, 14), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    for (int t = 0; t <= 90; t += 15) {
        const double y = r.bottom() - t / 90.0 * r.height();
        p.drawLine(QPointF(r.left() - 3, y), QPointF(r.left(), y));
        p.drawText(QRectF(r.left() - 40, y - 7, 34, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(t));
    }
    p.drawText(QRectF(0, r.bottom() + 15, width(), 14), Qt::AlignHCenter,
               QStringLiteral("azimut [°]  (curve: 95, 90, 80, 70 % dell'ottimo)"));
    p.drawText(QRectF(2, 2, width() - 4, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("tilt [°]    ") + bestText());

    // The best plane and the design's plane.
    auto at = [&r](int tilt, int azimuth) {
        // The inverse of planeAt's mapping, without rounding.
        return QPointF(r.left() + (azimuth + 180) / 360.0 * r.width(), r.bottom() - tilt / 90.0 * r.height());
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(20, 90, 20));
    // A green dot marks the best plane; the cross and circle below mark tilt_ and azimuth_ from
    // setOrientation.
    p.drawEllipse(at(map_->bestTilt, map_->bestAzimuth), 4, 4);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    const QPointF mark = at(tilt_, azimuth_);
    p.drawLine(mark - QPointF(7, 0), mark + QPointF(7, 0));
    p.drawLine(mark - QPointF(0, 7), mark + QPointF(0, 7));
    p.drawEllipse(mark, 5, 5);
}

}  // namespace solvan::ui
