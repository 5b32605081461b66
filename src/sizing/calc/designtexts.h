// The texts the sizing window and the composition detail show for a design, as plain values.
//
// The windows write their controls from these, and the headless tool prints them: every
// caption of a design has one rule, here or in the calculation that produced it. A caption
// depends only on the design (the locality row, the inputs and the recomputed result), never
// on the order in which the window was filled.
#pragma once

#include "detail/calc/prices.h"
#include "sizing/calc/design.h"

#include <QString>

#include <array>
#include <cstdint>

namespace solvan::calc {

// The locality as its row gives it to the window's labels, texts as stored.
struct SiteTexts {
    QString cboCitta;                // name shown in the list ("Roma (RM)")
    QString lblAslm;                 // altitude, m
    QString lblLatitudine;           // latitude, degrees
    std::array<QString, 12> lblKwh;  // horizontal daily irradiation, kWh/m²
    std::array<QString, 12> lblMj;   // the same in MJ/m²
};

// What the input fields show when a design is resumed from its stored figures: every number
// in its shortest general form ("30", "0.2", "" never: an absent figure is 0).
struct ResumedFields {
    QString txtTilt, txtAzimut;       // degrees
    QString txtalbedo;                // the surface's reflectance coefficient
    std::array<QString, 3> txtLinea;  // kits per phase
    QString txtPtzaImp;               // kW
    QString txtConsumo;               // kWh per year
    QString txtArea;                  // m²
};

ResumedFields resumedFields(std::int16_t tilt, std::int16_t azimuth, float coeffAlbedo,
                            const std::array<std::int16_t, 3>& kits, float contractedPower,
                            std::int32_t consumption, std::int16_t area);

// The number of kits a phase's field keeps: a phase has at least one kit, so an exact "0"
// becomes "1"; anything else stays as typed.
QString phaseKitsText(const QString& typed);

// Every text of the sizing window that a design determines (the control names).
struct SizingTexts {
    // The locality.
    QString cboCitta, lblAslm, lblLatitudine;
    std::array<QString, 12> lblKwh, lblMj;
    // The inputs as shown.
    QString txtalbedo, txtTilt, txtAzimut;
    std::array<QString, 3> cboKitFase, txtLinea;
    // Irradiation.
    std::array<QString, 12> lblKwhIncl;
    QString lblKwSomma, lblKwhMedia, lblMjSomma, lblMjMedia, lblsumKwhIncl, lblmediaKwhIncl,
        lblOreEq;
    // Row spacing.
    QString txtSize, txtL, txtAlfa, txtA, txtD, txtD_L;
    // The plant, per phase and in total.
    std::array<QString, 3> txtPotenzaFase, txtmq, txtStringeL, txtModStringaL, txtModTotL,
        txtTensMPP, txtQtaInv, txtTipoInv, txtTipoM, txtSizeM, txtEnerFase;
    QString txtPotenzaTot, txtTotalMq, txtTotalStringe, txtTotalModTot, txtSumQtaInv, txtEnergiaI;
    // The first broken limit: the warning label is visible and the status bar's first panel
    // holds the message.
    bool lblAttenzione = false;
    QString sbStatusBar;
};

// The window's texts for `result`, computed from `input`; `site` and `txtalbedo` as the
// window holds them. Without a result (a design that cannot be computed) every figure is
// empty, as the window shows it.
SizingTexts sizingTexts(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                        const DesignResult* result);
// The same, taking the result's texts over (the result keeps its figures, not its texts).
SizingTexts sizingTexts(const SiteTexts& site, const QString& txtalbedo, const DesignInput& input,
                        DesignResult&& result);

// The composition detail's texts that the plant determines: energies and prices. A price whose
// sum left the 32-bit range has no text (the field keeps what it showed).
struct DetailTexts {
    std::array<QString, 3> txtEnerFase;
    QString txtEnergiaI;
    DetailPrices prices;
};

DetailTexts detailTexts(const PlantState& plant, const PriceParameters& parameters);

}  // namespace solvan::calc
