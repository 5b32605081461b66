// The self-consumption estimate: the calendar and the load it stands on, the average day and the
// classes of days, the daily battery rule worked by hand, the energy balance, the edge cases, and
// its accuracy against an hourly simulation of the same plant and load over a typical year.
#include "calctesthelpers.h"

#include "selfconsumption/calc/calendar.h"
#include "selfconsumption/calc/loadprofile.h"
#include "selfconsumption/calc/selfconsumption.h"
#include "selfconsumption/calc/solarshape.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace solvan;
using namespace solvan::selfconsumption;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;

// ---------------------------------------------------------------------------------------------
// The reference: an hourly simulation over the 8,760 hours of the PVGIS typical year at 45 N 8 E,
// with the step rule of the energy balance (the state of charge carried from hour to hour and day
// to day), and the same household load (class table on the 2026 calendar, local clock time).

struct Tmy {
    double offset = 0;              // hours after HH:00 UTC the irradiances belong to
    std::vector<int> month;         // 1 … 12, per row
    std::vector<double> G, Gb, Gd;  // W/m², per row (UTC hours, 365 days)
};

const Tmy& tmy() {
    static const Tmy t = [] {
        Tmy r;
        QFile f(QStringLiteral(SOLVAN_PVGIS_TMY));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qFatal("cannot open %s", SOLVAN_PVGIS_TMY);
        }
        bool data = false;
        int iG = -1, iGb = -1, iGd = -1;
        while (!f.atEnd()) {
            const QString line = QString::fromLatin1(f.readLine()).trimmed();
            if (!data) {
                if (line.startsWith(QLatin1String("Irradiance Time Offset (h):"))) {
                    r.offset = line.section(QLatin1Char(':'), 1).trimmed().toDouble();
                } else if (line.startsWith(QLatin1String("time(UTC),"))) {
                    const QStringList h = line.split(QLatin1Char(','));
                    iG = int(h.indexOf(QLatin1String("G(h)")));
                    iGb = int(h.indexOf(QLatin1String("Gb(n)")));
                    iGd = int(h.indexOf(QLatin1String("Gd(h)")));
                    data = true;
                }
                continue;
            }
            if (line.isEmpty()) {
                break;
            }
            const QStringList v = line.split(QLatin1Char(','));
            r.month.push_back(v[0].mid(4, 2).toInt());
            r.G.push_back(v[iG].toDouble());
            r.Gb.push_back(v[iGb].toDouble());
            r.Gd.push_back(v[iGd].toDouble());
        }
        if (r.G.size() != 8760) {
            qFatal("typical year: %d rows", int(r.G.size()));
        }
        return r;
    }();
    return t;
}

// Monthly mean daily horizontal irradiation of the typical year, kWh/m² per day.
std::array<double, 12> tmyMonthlyH() {
    const Tmy& t = tmy();
    std::array<double, 12> sum{};
    for (std::size_t k = 0; k < t.G.size(); ++k) {
        sum[t.month[k] - 1] += t.G[k] / 1000.0;
    }
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        sum[m] /= days[m];
    }
    return sum;
}

// Hourly energy of a plant (kWh per UTC hour of the year, 8,760 values) from the hourly beam
// and diffuse of the typical year on a plane: isotropic sky, the sun's position (Spencer's
// declination and equation of time) at the instant the irradiances belong to, and a constant
// performance ratio. Each value stands for the hour centred on that instant, and is shared
// between the two clock hours it overlaps.
std::vector<double> hourlyPv(double kWp, double tiltDeg, double azimuthDeg) {
    const Tmy& t = tmy();
    constexpr double phi = 45 * kRad, lon = 8.0, albedo = 0.2, pr = 0.8;
    const double beta = tiltDeg * kRad, gam = azimuthDeg * kRad;
    std::vector<double> pv(8760, 0.0);
    for (int k = 0; k < 8760; ++k) {
        const int n = k / 24 + 1;
        const double utc = k % 24 + t.offset;
        const double B = 2 * kPi * (n - 1) / 365.0;
        const double delta = 0.006918 - 0.399912 * std::cos(B) + 0.070257 * std::sin(B) -
                             0.006758 * std::cos(2 * B) + 0.000907 * std::sin(2 * B) -
                             0.002697 * std::cos(3 * B) + 0.00148 * std::sin(3 * B);
        const double eot = 229.2 * (0.000075 + 0.001868 * std::cos(B) - 0.032077 * std::sin(B) -
                                    0.014615 * std::cos(2 * B) - 0.04089 * std::sin(2 * B));
        const double w = (utc + lon / 15.0 + eot / 60.0 - 12.0) * 15.0 * kRad;
        const double cosZ =
            std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(w);
        const double cosT =
            std::sin(delta) * std::sin(phi) * std::cos(beta) -
            std::sin(delta) * std::cos(phi) * std::sin(beta) * std::cos(gam) +
            std::cos(delta) * std::cos(phi) * std::cos(beta) * std::cos(w) +
            std::cos(delta) * std::sin(phi) * std::sin(beta) * std::cos(gam) * std::cos(w) +
            std::cos(delta) * std::sin(beta) * std::sin(gam) * std::sin(w);
        const double beam = cosZ > 0 && cosT > 0 ? std::max(0.0, t.Gb[k]) * cosT : 0.0;
        const double poa =
            beam + t.Gd[k] * (1 + std::cos(beta)) / 2 + albedo * t.G[k] * (1 - std::cos(beta)) / 2;
        const double e = kWp * poa / 1000.0 * pr;
        // The hour centred on HH + offset: (0.5 − offset) of it lies in the previous clock hour.
        const double before = 0.5 - t.offset;
        pv[(k + 8759) % 8760] += before * e;
        pv[k] += (1 - before) * e;
    }
    return pv;
}

// Household load per UTC hour of 2026 (kWh), read from the local clock hour and the local date.
std::vector<double> hourlyLoad(ClasseContratto classe, double consumo) {
    const CaricoOrario L = caricoOrario(classe, 2026, consumo);
    std::vector<double> load(8760);
    const QDate jan1(2026, 1, 1);
    for (int k = 0; k < 8760; ++k) {
        const QDate utcDate = jan1.addDays(k / 24);
        const int local = k % 24 + scartoUtc(utcDate, k % 24);
        QDate d = utcDate.addDays(local / 24);
        if (d.year() != 2026) {
            d = jan1;  // the last hour of the year wraps onto its first day
        }
        load[k] = L[d.month() - 1][int(tipoGiorno(d))][local % 24];
    }
    return load;
}

struct Shares {
    double scr = 0, ssr = 0;
};

Shares simulate(const std::vector<double>& pv, const std::vector<double>& load, const Batteria* b) {
    const double eta = b ? std::sqrt(b->rendimento) : 1;
    double soc = 0, prod = 0, cons = 0, exported = 0, imported = 0;
    for (std::size_t k = 0; k < pv.size(); ++k) {
        const double s = pv[k] - load[k];
        prod += pv[k];
        cons += load[k];
        if (s > 0) {
            const double charge = b ? std::min({s, b->potenzaKw, (b->capacitaKwh - soc) / eta}) : 0;
            soc += eta * charge;
            exported += s - charge;
        } else {
            const double discharge = b ? std::min({-s, b->potenzaKw, eta * soc}) : 0;
            soc -= discharge / eta;
            imported += -s - discharge;
        }
    }
    return {1 - exported / prod, 1 - imported / cons};
}

// The design the method sees: the same plant's monthly energies and the typical year's monthly
// irradiations.
Ingresso designOf(const std::vector<double>& pv, double tilt, double azimuth, double consumo) {
    Ingresso in;
    const Tmy& t = tmy();
    for (int k = 0; k < 8760; ++k) {
        in.energiaMese[t.month[k] - 1] += pv[k];
    }
    in.irraOrizzontale = tmyMonthlyH();
    in.latitudine = 45;
    in.longitudine = 8;
    in.tilt = tilt;
    in.azimut = azimuth;
    in.albedo = 0.2;
    in.consumoAnnuo = consumo;
    in.classe = classeContratto(3);
    in.anno = 2026;
    return in;
}

// A plain design near Turin for the edge cases.
Ingresso turin(double kWp = 3, double consumo = 2700) {
    Ingresso in;
    constexpr std::array<double, 12> perKwp{48, 65, 107, 107, 125, 170, 160, 149, 127, 88, 64, 48};
    for (int m = 0; m < 12; ++m) {
        in.energiaMese[m] = kWp * perKwp[m];
    }
    in.irraOrizzontale = {1.543, 2.393, 3.824, 4.047, 4.833, 7.205,
                          6.619, 5.758, 4.516, 2.872, 2.021, 1.491};
    in.latitudine = 45;
    in.longitudine = 8;
    in.tilt = 30;
    in.consumoAnnuo = consumo;
    in.classe = classeContratto(3);
    in.anno = 2026;
    return in;
}

void checkBalance(const Bilancio& b, double consumo, const Ingresso& in) {
    double cons = 0;
    for (int m = 0; m < 12; ++m) {
        const Flussi& f = b.mesi[m];
        SOLVAN_COMPARE_NEAR(f.produzione, in.energiaMese[m], 1e-9 * (1 + in.energiaMese[m]));
        SOLVAN_COMPARE_NEAR(f.consumo, f.prelevata + f.autoconsumata - f.perdite, 1e-9);
        SOLVAN_COMPARE_NEAR(f.produzione, f.autoconsumata + f.immessa, 1e-9);
        QVERIFY(f.immessa >= -1e-12 && f.prelevata >= -1e-12 && f.perdite >= -1e-12);
        QVERIFY(f.autoconsumata <= f.produzione + 1e-12);
        cons += f.consumo;
    }
    SOLVAN_COMPARE_NEAR(cons, consumo, 1e-9 * consumo);
    SOLVAN_COMPARE_NEAR(b.scr, b.anno.autoconsumata / b.anno.produzione, 1e-12);
    SOLVAN_COMPARE_NEAR(b.ssr, 1 - b.anno.prelevata / b.anno.consumo, 1e-12);
    QVERIFY(b.scr >= 0 && b.scr <= 1 && b.ssr >= 0 && b.ssr <= 1);
}

}  // namespace

class TestSelfConsumption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // -- calendar ---------------------------------------------------------------------------

    void easter_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
        QTest::newRow("2025 late") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("2024 in March") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2008 early") << 2008 << QDate(2008, 3, 23);
        QTest::newRow("2038 latest") << 2038 << QDate(2038, 4, 25);
    }
    void easter() {
        QFETCH(int, year);
        QFETCH(QDate, expected);
        QCOMPARE(pasqua(year), expected);
    }

    void dayType2026_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("type");
        const int fer = int(TipoGiorno::Feriale), sab = int(TipoGiorno::Sabato),
                  fest = int(TipoGiorno::Festivo);
        QTest::newRow("Capodanno, Thursday") << QDate(2026, 1, 1) << fest;
        QTest::newRow("Epifania, Tuesday") << QDate(2026, 1, 6) << fest;
        QTest::newRow("a Monday") << QDate(2026, 1, 12) << fer;
        QTest::newRow("a Saturday") << QDate(2026, 1, 10) << sab;
        QTest::newRow("a Sunday") << QDate(2026, 1, 11) << fest;
        QTest::newRow("Easter Sunday") << QDate(2026, 4, 5) << fest;
        QTest::newRow("Easter Monday") << QDate(2026, 4, 6) << fest;
        QTest::newRow("Easter Tuesday") << QDate(2026, 4, 7) << fer;
        QTest::newRow("Liberazione on a Saturday") << QDate(2026, 4, 25) << fest;
        QTest::newRow("1 May, Friday") << QDate(2026, 5, 1) << fest;
        QTest::newRow("Repubblica, Tuesday") << QDate(2026, 6, 2) << fest;
        QTest::newRow("Ferragosto on a Saturday") << QDate(2026, 8, 15) << fest;
        QTest::newRow("San Francesco 2027, Monday") << QDate(2027, 10, 4) << fest;
        QTest::newRow("4 October 2025, not yet a holiday") << QDate(2025, 10, 4) << sab;
        QTest::newRow("Immacolata, Tuesday") << QDate(2026, 12, 8) << fest;
        QTest::newRow("Natale, Friday") << QDate(2026, 12, 25) << fest;
        QTest::newRow("Santo Stefano on a Saturday") << QDate(2026, 12, 26) << fest;
        QTest::newRow("Christmas Eve") << QDate(2026, 12, 24) << fer;
    }
    void dayType2026() {
        QFETCH(QDate, date);
        QFETCH(int, type);
        QCOMPARE(int(tipoGiorno(date)), type);
    }

    void dayCounts2026() {
        // 2026 begins on a Thursday: 52 Sundays and 52 Saturdays. Holidays off Sunday: 1 and 6
        // January, 6 April, 25 April (Sat), 1 May, 2 June, 15 August (Sat), 8, 25 and 26 (Sat)
        // December = 10; 4 October and 1 November fall on Sundays.
        const GiorniPerTipo n = giorniPerTipo(2026);
        int tot[3] = {0, 0, 0};
        for (int m = 0; m < 12; ++m) {
            QCOMPARE(n[m][0] + n[m][1] + n[m][2], QDate(2026, m + 1, 1).daysInMonth());
            for (int t = 0; t < 3; ++t) {
                tot[t] += n[m][t];
            }
        }
        QCOMPARE(tot[int(TipoGiorno::Festivo)], 52 + 10);
        QCOMPARE(tot[int(TipoGiorno::Sabato)], 52 - 3);
        QCOMPARE(tot[int(TipoGiorno::Feriale)], 365 - 62 - 49);
        // April: Sundays 5, 12, 19, 26 plus 6 and 25; Saturdays 4, 11, 18.
        QCOMPARE(n[3][int(TipoGiorno::Festivo)], 6);
        QCOMPARE(n[3][int(TipoGiorno::Sabato)], 3);
        QCOMPARE(n[3][int(TipoGiorno::Feriale)], 21);
        // A leap year counts 29 February.
        const GiorniPerTipo l = giorniPerTipo(2028);
        QCOMPARE(l[1][0] + l[1][1] + l[1][2], 29);
    }

    void summerTime_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("utcHour");
        QTest::addColumn<int>("offset");
        QTest::newRow("29 Mar 2026 00 UTC") << QDate(2026, 3, 29) << 0 << 1;
        QTest::newRow("29 Mar 2026 01 UTC") << QDate(2026, 3, 29) << 1 << 2;
        QTest::newRow("July") << QDate(2026, 7, 1) << 12 << 2;
        QTest::newRow("25 Oct 2026 00 UTC") << QDate(2026, 10, 25) << 0 << 2;
        QTest::newRow("25 Oct 2026 01 UTC") << QDate(2026, 10, 25) << 1 << 1;
        QTest::newRow("December") << QDate(2026, 12, 1) << 12 << 1;
    }
    void summerTime() {
        QFETCH(QDate, date);
        QFETCH(int, utcHour);
        QFETCH(int, offset);
        QCOMPARE(scartoUtc(date, utcHour), offset);
    }

    // -- load -------------------------------------------------------------------------------

    void contractClass_data() {
        QTest::addColumn<double>("kW");
        QTest::addColumn<QString>("name");
        QTest::newRow("1.5 kW") << 1.5 << QStringLiteral("1.5-3 kW");
        QTest::newRow("3 kW, the usual home") << 3.0 << QStringLiteral("1.5-3 kW");
        QTest::newRow("3.5 kW") << 3.5 << QStringLiteral("3-4.5 kW");
        QTest::newRow("6 kW") << 6.0 << QStringLiteral("3-4.5 kW");
    }
    void contractClass() {
        QFETCH(double, kW);
        QFETCH(QString, name);
        QCOMPARE(nomeClasse(classeContratto(kW)), name);
    }

    void loadAddsUpToTheConsumption_data() {
        QTest::addColumn<int>("classe");
        QTest::addColumn<int>("year");
        QTest::newRow("1.5-3 kW, 2026") << int(ClasseContratto::Da1_5a3kW) << 2026;
        QTest::newRow("3-4.5 kW, 2028 (leap)") << int(ClasseContratto::Da3a4_5kW) << 2028;
    }
    void loadAddsUpToTheConsumption() {
        QFETCH(int, classe);
        QFETCH(int, year);
        const CaricoOrario L = caricoOrario(ClasseContratto(classe), year, 2700);
        const GiorniPerTipo n = giorniPerTipo(year);
        double sum = 0;
        for (int m = 0; m < 12; ++m) {
            for (int t = 0; t < 3; ++t) {
                for (double v : L[m][t]) {
                    sum += n[m][t] * v;
                }
            }
        }
        SOLVAN_COMPARE_NEAR(sum, 2700, 1e-9);
        // The table as built in: first and last cells of the national 1.5-3 kW rows.
        const auto& a = tabellaArera(ClasseContratto::Da1_5a3kW);
        QCOMPARE(a[0][0][0], 0.1911);   // January, weekday, 0-1
        QCOMPARE(a[0][0][19], 0.4407);  // January, weekday, 19-20: the evening peak
    }

    // -- the average day and the classes of days ----------------------------------------------

    void averageDay() {
        // Duffie & Beckman, example 1.10.1: φ = 43°, 15 April (n = 105): δ = 9.41°,
        // ωs = 98.9°, H0 = 33.8 MJ/m².
        Piano p;
        p.latitudine = 43;
        const GiornoMedio g = giornoMedio(p, 2026, 4, 5.0);
        QCOMPARE(g.n, 105);
        QCOMPARE(g.data, QDate(2026, 4, 15));
        SOLVAN_COMPARE_NEAR(g.delta / kRad, 9.41, 0.01);
        SOLVAN_COMPARE_NEAR(g.omegaS / kRad, 98.9, 0.05);
        SOLVAN_COMPARE_NEAR(g.H0 * 3.6, 33.8, 0.1);
        SOLVAN_COMPARE_NEAR(g.Kt, 5.0 / g.H0, 1e-12);
        // Erbs above ωs = 81.4° at K̄ = 0.5324…: the polynomial by hand.
        const double k = g.Kt;
        SOLVAN_COMPARE_NEAR(g.fd, 1.311 - 3.022 * k + 3.427 * k * k - 1.821 * k * k * k, 1e-12);
        QCOMPARE(g.scarto, 2);  // mid-April runs on summer time
        double sum = 0;
        for (double v : g.s) {
            QVERIFY(v >= 0);
            sum += v;
        }
        SOLVAN_COMPARE_NEAR(sum, 1, 1e-12);
        // No light before 5 or after 21 local time at 43° N in April.
        QCOMPARE(g.s[3], 0.0);
        QCOMPARE(g.s[22], 0.0);
    }

    void planesFacingEastAndWest() {
        // Solar noon at 8° E in mid-June: 12:00 + 2 h − 8/15 h − E/60 ≈ 13:28 local. A plane to
        // the east gathers its day before that, one to the west after it, and the two mirror
        // each other about solar noon.
        Piano east, west, south;
        east.latitudine = west.latitudine = south.latitudine = 45;
        east.longitudine = west.longitudine = south.longitudine = 8;
        east.tilt = west.tilt = 15;
        south.tilt = 30;
        east.azimut = -90;
        west.azimut = 90;
        const GiornoMedio e = giornoMedio(east, 2026, 6, 7.2);
        const GiornoMedio w = giornoMedio(west, 2026, 6, 7.2);
        const GiornoMedio s = giornoMedio(south, 2026, 6, 7.2);
        const double noon = 12 + e.scarto - 8.0 / 15 - e.eot / 60;
        auto centre = [](const GiornoMedio& g) {
            double c = 0;
            for (int h = 0; h < 24; ++h) {
                c += g.s[h] * (h + 0.5);
            }
            return c;
        };
        QVERIFY(centre(e) < noon - 0.3);
        QVERIFY(centre(w) > noon + 0.3);
        SOLVAN_COMPARE_NEAR(centre(s), noon, 0.05);
        SOLVAN_COMPARE_NEAR(centre(e) + centre(w), 2 * noon, 0.02);
        // The same day's light on both (the 3-minute steps do not fall symmetrically about
        // solar noon, hence the tolerance).
        SOLVAN_COMPARE_NEAR(e.iT, w.iT, 1e-3 * e.iT);
    }

    void clearnessClasses_data() {
        QTest::addColumn<double>("Kbar");
        QTest::newRow("winter overcast 0.30") << 0.30;
        QTest::newRow("typical 0.50") << 0.50;
        QTest::newRow("clear summer 0.65") << 0.65;
        QTest::newRow("very clear 0.72") << 0.72;
    }
    void clearnessClasses() {
        QFETCH(double, Kbar);
        const ClassiChiarezza c = classiChiarezza(Kbar);
        // Bendt's upper end, by hand for the row.
        SOLVAN_COMPARE_NEAR(c.kMax, 0.6313 + 0.267 * Kbar - 11.9 * std::pow(Kbar - 0.75, 8), 1e-12);
        // γ makes the distribution's mean K̄.
        const double a = std::exp(c.gamma * c.kMin), b = std::exp(c.gamma * c.kMax);
        const double mean = ((c.kMin - 1 / c.gamma) * a - (c.kMax - 1 / c.gamma) * b) / (a - b);
        SOLVAN_COMPARE_NEAR(mean, Kbar, 1e-9);
        // Ten quantiles, increasing inside [Kmin, Kmax], whose mean is close to K̄.
        for (int i = 0; i < 10; ++i) {
            QVERIFY(c.K[i] > c.kMin && c.K[i] < c.kMax);
            if (i > 0) {
                QVERIFY(c.K[i] > c.K[i - 1]);
            }
            const double q = (i + 0.5) / 10;
            SOLVAN_COMPARE_NEAR((a - std::exp(c.gamma * c.K[i])) / (a - b), q, 1e-9);
        }
        SOLVAN_COMPARE_NEAR(c.mediaK, Kbar, 0.01);
        // Clear months are skewed toward clear days (γ > 0), dull ones toward dull days.
        QCOMPARE(c.gamma > 0, Kbar > (c.kMin + c.kMax) / 2);
    }

    // -- one day with a battery, by hand -------------------------------------------------------

    void dailyCycle_data() {
        // One hour of surplus (PV at noon) and one of deficit (load at 20), η_rt = 0.81 so that
        // √η = 0.9.
        QTest::addColumn<double>("pv");
        QTest::addColumn<double>("load");
        QTest::addColumn<double>("capacity");
        QTest::addColumn<double>("power");
        QTest::addColumn<double>("charge");
        QTest::addColumn<double>("exported");
        QTest::addColumn<double>("imported");
        // The evening's need limits: charge = 1 / 0.81, delivered 1.
        QTest::newRow("deficit limits")
            << 4.0 << 1.0 << 10.0 << 3.0 << 1 / 0.81 << 4 - 1 / 0.81 << 0.0;
        // The capacity limits: charge = 4 / 0.9 = 4.444…, delivered 3.6.
        QTest::newRow("capacity limits")
            << 10.0 << 10.0 << 4.0 << 20.0 << 4 / 0.9 << 10 - 4 / 0.9 << 10 - 3.6;
        // The power limits: 2 kWh in the single sunny hour, delivered 1.62.
        QTest::newRow("power limits") << 10.0 << 10.0 << 10.0 << 2.0 << 2.0 << 8.0 << 10 - 1.62;
        // No surplus at all: nothing to store.
        QTest::newRow("no surplus") << 0.0 << 5.0 << 10.0 << 3.0 << 0.0 << 0.0 << 5.0;
    }
    void dailyCycle() {
        QFETCH(double, pv);
        QFETCH(double, load);
        QFETCH(double, capacity);
        QFETCH(double, power);
        QFETCH(double, charge);
        QFETCH(double, exported);
        QFETCH(double, imported);
        std::array<double, 24> p{}, l{};
        p[12] = pv;
        l[20] = load;
        const Batteria b{capacity, power, 0.81};
        const Giornata d = giornata(p, l, &b);
        SOLVAN_COMPARE_NEAR(d.carica, charge, 1e-12);
        SOLVAN_COMPARE_NEAR(d.erogata, 0.81 * charge, 1e-12);
        SOLVAN_COMPARE_NEAR(d.immessa, exported, 1e-12);
        SOLVAN_COMPARE_NEAR(d.prelevata, imported, 1e-12);
        const Giornata none = giornata(p, l, nullptr);
        SOLVAN_COMPARE_NEAR(none.immessa, pv, 1e-12);
        SOLVAN_COMPARE_NEAR(none.prelevata, load, 1e-12);
    }

    // -- the estimate: balance and edge cases ----------------------------------------------------

    void energyBalance_data() {
        QTest::addColumn<double>("kWp");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("capacity");
        QTest::newRow("3 kWp south, 5 kWh") << 3.0 << 0.0 << 5.0;
        QTest::newRow("6 kWp south-west, 10 kWh") << 6.0 << 45.0 << 10.0;
        QTest::newRow("30 kWp, plant far larger than the load") << 30.0 << 0.0 << 10.0;
        QTest::newRow("1 kWp east, 15 kWh") << 1.0 << -90.0 << 15.0;
    }
    void energyBalance() {
        QFETCH(double, kWp);
        QFETCH(double, azimuth);
        QFETCH(double, capacity);
        Ingresso in = turin(kWp);
        in.azimut = azimuth;
        in.batteria = Batteria{capacity, 3, 0.9};
        const Stima s = stimaAutoconsumo(in);
        QVERIFY(s.disponibile);
        QVERIFY(s.motivo.isEmpty());
        QVERIFY(s.conBatteria.has_value());
        checkBalance(s.senza, 2700, in);
        checkBalance(*s.conBatteria, 2700, in);
        for (const Flussi& f : s.senza.mesi) {
            QCOMPARE(f.perdite, 0.0);
        }
        // A battery only ever adds to what the home uses of the plant; its losses are
        // (1 − η) of what it takes in, i.e. (1 − η)/η of what it gives back.
        const Bilancio& c = *s.conBatteria;
        QVERIFY(c.scr >= s.senza.scr && c.ssr >= s.senza.ssr);
        const double erogata = s.senza.anno.prelevata - c.anno.prelevata;
        SOLVAN_COMPARE_NEAR(c.anno.perdite, erogata * 0.1 / 0.9, 1e-9);
        // The cautious figure never exceeds the estimate.
        QVERIFY(s.prudente.ssrSenza <= s.senza.ssr);
        QVERIFY(s.prudente.ssrConBatteria.has_value());
        QVERIFY(*s.prudente.ssrConBatteria <= c.ssr);
    }

    void noConsumptionNoEstimate() {
        Ingresso in = turin(3, 0);
        in.batteria = Batteria{5, 3, 0.9};
        const Stima s = stimaAutoconsumo(in);
        QVERIFY(!s.disponibile);
        QVERIFY(s.motivo.contains(QStringLiteral("consumo annuo")));
        QVERIFY(!s.conBatteria.has_value());
    }

    void noPlantNoEstimate() {
        Ingresso in = turin(0, 2700);
        in.batteria = Batteria{5, 3, 0.9};
        const Stima s = stimaAutoconsumo(in);
        QVERIFY(!s.disponibile);
        QVERIFY(s.motivo.contains(QStringLiteral("nessun kit")));
        QVERIFY(!s.conBatteria.has_value());
    }

    void plantFarLargerThanTheLoad() {
        // 30 kWp for 2,700 kWh a year: nearly all of the plant leaves the house, and without a
        // battery the home still draws from the grid every night. With 10 kWh even the dullest
        // class of January day leaves enough surplus to carry the night, so in the daily cycle
        // the grid supplies nothing (a real home would still draw a little on runs of dull days,
        // which a single day's cycle cannot see).
        Ingresso in = turin(30);
        in.batteria = Batteria{10, 3, 0.9};
        const Stima s = stimaAutoconsumo(in);
        QVERIFY(s.senza.scr < 0.06);
        QVERIFY(s.senza.ssr > 0.4 && s.senza.ssr < 0.6);
        SOLVAN_COMPARE_NEAR(s.conBatteria->ssr, 1, 1e-9);
        QVERIFY(s.conBatteria->scr < 0.1);
        // Self-consumed energy cannot exceed the load.
        QVERIFY(s.conBatteria->anno.autoconsumata - s.conBatteria->anno.perdite <= 2700 + 1e-9);
    }

    void batteryLargerThanAnyDaysSurplus() {
        // 3 kWp: no day's surplus reaches 30 kWh, nor any hour's 30 kW; doubling such a battery
        // changes nothing, and each day's charge is set by the surplus or the night's need alone.
        Ingresso in = turin(3);
        in.batteria = Batteria{100, 30, 0.9};
        const Stima big = stimaAutoconsumo(in);
        in.batteria = Batteria{200, 60, 0.9};
        const Stima bigger = stimaAutoconsumo(in);
        for (int m = 0; m < 12; ++m) {
            SOLVAN_COMPARE_NEAR(big.conBatteria->mesi[m].prelevata,
                                bigger.conBatteria->mesi[m].prelevata, 1e-9);
            SOLVAN_COMPARE_NEAR(big.conBatteria->mesi[m].immessa,
                                bigger.conBatteria->mesi[m].immessa, 1e-9);
        }
        // In summer the night's need is what limits: the export stays well above zero.
        QVERIFY(big.conBatteria->mesi[6].immessa > 100);
        checkBalance(*big.conBatteria, 2700, in);
    }

    void eastWestPlanes() {
        // The household load peaks in the evening: a plane facing west serves it better than
        // one facing east, with the same energy.
        Ingresso east = turin(3), west = turin(3);
        east.tilt = west.tilt = 15;
        east.azimut = -90;
        west.azimut = 90;
        const Stima e = stimaAutoconsumo(east);
        const Stima w = stimaAutoconsumo(west);
        QVERIFY(w.senza.scr > e.senza.scr);
        SOLVAN_COMPARE_NEAR(e.senza.anno.produzione, w.senza.anno.produzione, 1e-9);
    }

    void badInputIsRefused_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("negative energy") << 0;
        QTest::newRow("tilt beyond 90") << 1;
        QTest::newRow("latitude beyond 66") << 2;
        QTest::newRow("efficiency 0") << 3;
        QTest::newRow("consumption not a number") << 4;
    }
    void badInputIsRefused() {
        QFETCH(int, which);
        Ingresso in = turin();
        switch (which) {
            case 0:
                in.energiaMese[3] = -1;
                break;
            case 1:
                in.tilt = 95;
                break;
            case 2:
                in.latitudine = 70;
                break;
            case 3:
                in.batteria = Batteria{5, 3, 0};
                break;
            default:
                in.consumoAnnuo = std::nan("");
                break;
        }
        SOLVAN_EXPECT_RUNERROR(stimaAutoconsumo(in), err::InvalidCall);
    }

    // -- the cautious figure ---------------------------------------------------------------------

    void cautiousFit() {
        QCOMPARE(ssrQuoilin(0, 2), 0.0);
        // Grows with the plant and with the battery, stays a share, and has no step where its
        // branches meet (r_PV = 1, r_bat = 0.4).
        double prev = 0;
        for (double r = 0.1; r <= 3; r += 0.1) {
            const double v = ssrQuoilin(r, 1);
            QVERIFY(v > prev && v < 1);
            prev = v;
        }
        for (double rPv : {0.5, 1.0, 1.5}) {
            QVERIFY(ssrQuoilin(rPv, 2) > ssrQuoilin(rPv, 1));
            QVERIFY(ssrQuoilin(rPv, 1) > ssrQuoilin(rPv, 0));
        }
        SOLVAN_COMPARE_NEAR(ssrQuoilin(1 - 1e-9, 2), ssrQuoilin(1 + 1e-9, 2), 1e-6);
        SOLVAN_COMPARE_NEAR(ssrQuoilin(1.3, 0.4 - 1e-9), ssrQuoilin(1.3, 0.4 + 1e-9), 1e-6);
    }

    // -- accuracy against the hourly simulation --------------------------------------------------

    void referenceSimulation_data() {
        // The published reference case of the method (2,700 kWh, 3 kWp south 30°, this typical
        // year): shares from its own hourly simulation, rounded to whole percent. The simulation
        // written here must land near them, or the comparison below measures the wrong thing
        // (an hour's shift of the load against the sun moves the share without a battery by 3
        // points).
        QTest::addColumn<double>("capacity");
        QTest::addColumn<double>("scr");
        QTest::addColumn<double>("ssr");
        QTest::newRow("no battery") << 0.0 << 0.29 << 0.42;
        QTest::newRow("5 kWh") << 5.0 << 0.60 << 0.83;
        QTest::newRow("10 kWh") << 10.0 << 0.63 << 0.88;
    }
    void referenceSimulation() {
        QFETCH(double, capacity);
        QFETCH(double, scr);
        QFETCH(double, ssr);
        const Batteria b{capacity, 3, 0.9};
        const Shares sim = simulate(hourlyPv(3, 30, 0), hourlyLoad(classeContratto(3), 2700),
                                    capacity > 0 ? &b : nullptr);
        SOLVAN_COMPARE_NEAR(sim.scr, scr, 0.025);
        SOLVAN_COMPARE_NEAR(sim.ssr, ssr, 0.025);
    }

    void againstHourlySimulation_data() {
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("capacity");  // 0: no battery
        QTest::newRow("3 kWp south 30, no battery") << 30.0 << 0.0 << 0.0;
        QTest::newRow("3 kWp south 30, 5 kWh") << 30.0 << 0.0 << 5.0;
        QTest::newRow("3 kWp south 30, 10 kWh") << 30.0 << 0.0 << 10.0;
        QTest::newRow("3 kWp east 15, no battery") << 15.0 << -90.0 << 0.0;
        QTest::newRow("3 kWp east 15, 5 kWh") << 15.0 << -90.0 << 5.0;
        QTest::newRow("3 kWp west 15, no battery") << 15.0 << 90.0 << 0.0;
        QTest::newRow("3 kWp west 15, 10 kWh") << 15.0 << 90.0 << 10.0;
    }
    void againstHourlySimulation() {
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        QFETCH(double, capacity);
        const std::vector<double> pv = hourlyPv(3, tilt, azimuth);
        const std::vector<double> load = hourlyLoad(classeContratto(3), 2700);
        Ingresso in = designOf(pv, tilt, azimuth, 2700);
        std::optional<Batteria> b;
        if (capacity > 0) {
            b = Batteria{capacity, 3, 0.9};
            in.batteria = b;
        }
        const Shares ref = simulate(pv, load, b ? &*b : nullptr);
        const Stima s = stimaAutoconsumo(in);
        const Bilancio& est = b ? *s.conBatteria : s.senza;
        const double prudent = b ? *s.prudente.ssrConBatteria : s.prudente.ssrSenza;
        qInfo(
            "%s: hourly SCR %.1f %% SSR %.1f %%, method SCR %.1f %% SSR %.1f %% "
            "(%+.1f / %+.1f points), cautious SSR %.1f %%, production %.0f kWh",
            QTest::currentDataTag(), 100 * ref.scr, 100 * ref.ssr, 100 * est.scr, 100 * est.ssr,
            100 * (est.scr - ref.scr), 100 * (est.ssr - ref.ssr), 100 * prudent,
            est.anno.produzione);
        QVERIFY2(std::fabs(est.scr - ref.scr) <= 0.04, "self-consumption share off by > 4 points");
        QVERIFY2(std::fabs(est.ssr - ref.ssr) <= 0.04, "self-sufficiency share off by > 4 points");
        QVERIFY(prudent <= est.ssr);
    }
};

QTEST_GUILESS_MAIN(TestSelfConsumption)
#include "tst_selfconsumption.moc"
