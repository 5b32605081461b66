// The yield map of the sizing window: how much of the best yearly irradiation every tilt and
// azimuth gets at the locality shown, as a colour map with contour lines at 95, 90, 80 and 70 %,
// the plane of the design marked and the best one named. A click picks a plane.
//
//   setSite(latitude, H, albedo)   a new map is computed on a worker thread (calc::
//                                  computeYieldMap), so typing never waits for it; a site
//                                  that did not change computes nothing, a map that arrives
//                                  for a site no longer shown is dropped, and while the view
//                                  is hidden nothing is computed until it shows
//   setOrientation(tilt, azimuth)  moves the mark only
//   click                          orientationPicked(tilt, azimuth)
#pragma once

#include "sizing/calc/yieldmap.h"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <optional>

namespace solvan::ui {

class YieldMapView : public QWidget {
    Q_OBJECT
public:
    explicit YieldMapView(QWidget* parent = nullptr);

    void setSite(double latitude, const std::array<float, 12>& H, float albedo);
    void setOrientation(int tilt, int azimuth);

    // The map shown, once computed.
    const std::optional<calc::YieldMap>& map() const { return map_; }
    // "Ottimo: tilt 33°, azimut 0°, 1.712 kWh/m² anno", empty while computing.
    QString bestText() const;
    // Waits for the map being computed (tests and the headless tool).
    void waitForMap();

    // The plane under a point of the widget, if it lies on the map.
    std::optional<std::pair<int, int>> planeAt(QPointF point) const;

Q_SIGNALS:
    void orientationPicked(int tilt, int azimuth);
    void mapChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Site {
        double latitude;
        std::array<float, 12> H;
        float albedo;
        bool operator==(const Site&) const = default;
    };
    void start();
    void accept(const Site& site, calc::YieldMap map);
    QRectF plotRect() const;

    std::optional<Site> site_;
    std::optional<calc::YieldMap> map_;
    QImage image_;                           // one pixel per plane, azimuth across, tilt up
    std::array<QPainterPath, 4> contours_;   // 95, 90, 80, 70 %, in map coordinates
    int tilt_ = 0;
    int azimuth_ = 0;
    int pending_ = 0;          // maps being computed
    bool mapForSite_ = false;  // map_ (or its computation) belongs to site_
};

}  // namespace solvan::ui
