// Sizing of one phase from a ready-made kit and a number of kits.
#pragma once

#include "sizing/calc/plantstate.h"

#include <QString>
#include <QStringView>

namespace solvan::calc {

// One row of the kit table, every column already descrambled to its text. Numbers are
// written with "." as decimal separator.
struct KitRow {
    QString nomeKit;             // kit name, shown in the kit list
    QString PotenzaKit;          // peak power of one kit, W
    QString AreaI;               // module surface of one kit, m²
    QString Nstringe;            // strings of one kit
    QString TipoM;               // module type
    QString SizeM;               // module size; its first four characters are the length in mm
    QString NmoduliStringa;      // modules per string (16-bit)
    QString NmoduliTot;          // modules of one kit
    QString StringaTensione;     // string voltage at the maximum power point, V (32-bit)
    QString Inverter;            // inverter type
    QString PrezzoInverter;      // price of one inverter, euro
    QString DescStruTER;         // flat-roof (terrace) structure
    QString PrezzoStruTerrazzo;  // its price, euro (32-bit)
    QString DescStruFAL;         // pitched-roof structure
    QString PrezzoStruFalda;     // its price, euro (32-bit)
    QString PrezzoTerrazzo;      // price of one kit for flat-roof mounting, euro
    QString PrezzoFalda;         // price of one kit for pitched-roof mounting, euro
};

// A kit row from any table that gives a column's text by its name (the archive's row, the
// shipped kits.csv): `column("PotenzaKit")` -> "3000". The one place that names the columns a
// kit row is read from.
template <class ColumnText>
KitRow kitRowFrom(ColumnText&& column) {
    KitRow k;
    k.nomeKit = column("nomeKit");
    k.PotenzaKit = column("PotenzaKit");
    k.AreaI = column("AreaI");
    k.Nstringe = column("Nstringe");
    k.TipoM = column("TipoM");
    k.SizeM = column("SizeM");
    k.NmoduliStringa = column("NmoduliStringa");
    k.NmoduliTot = column("NmoduliTot");
    k.StringaTensione = column("StringaTensione");
    k.Inverter = column("Inverter");
    k.PrezzoInverter = column("PrezzoInverter");
    k.DescStruTER = column("DescStruTER");
    k.PrezzoStruTerrazzo = column("PrezzoStruTerrazzo");
    k.DescStruFAL = column("DescStruFAL");
    k.PrezzoStruFalda = column("PrezzoStruFalda");
    k.PrezzoTerrazzo = column("PrezzoTerrazzo");
    k.PrezzoFalda = column("PrezzoFalda");
    return k;
}

// Texts of the sizing window after a kit run: the row of the phase and the totals.
struct KitResult {
    int index = 0;               // the phase the row texts belong to
    QString cboKitFase;          // text of the phase's kit list: the kit name
    bool clearEnerFase = false;  // the phase's energy text is to be emptied
    QString txtPotenzaFase;      // W
    QString txtPotenzaTot;       // kWp
    QString txtmq;               // m²
    QString txtTotalMq;          // m², "##.#0"
    QString txtStringeL;
    QString txtTotalStringe;
    QString txtTipoM;
    QString txtSizeM;
    QString txtSize;  // "size-type" of the module of the phase computed last
    QString txtL;     // module length, m, read by the row spacing
    QString txtModStringaL;
    QString txtModTotL;
    QString txtTotalModTot;
    QString txtTensMPP;
    QString txtQtaInv;
    QString txtSumQtaInv;
    QString txtTipoInv;
};

// Figures of phase `index` for `txtLinea` kits of the kind `kit`:
//
//     power   Pf = PotenzaKit · q (W, single)          total Σ Pf / 1000 (kWp, single)
//     surface Sf = AreaI · q (m², single)              total Σ Sf
//     strings, modules, kit prices = kit value · q, rounded half to even to 16/32-bit
//     inverters: one per kit, none when the list shows its first entry ("no kit")
//     inverter price = PrezzoInverter · inverters
//     modules per string, string voltage, structure prices: as the kit gives them, not · q
//
// index        : phase 0, 1, 2 (L1, L2, L3); anything else raises
//                RunError(err::SubscriptOutOfRange).
// listPosition : selected position in the phase's kit list; 0 is the first entry.
// txtLinea     : number of kits q, leading-number reading: a text without a number counts
//                as 0 kits (an exact "0" is turned into "1" by the window before this runs).
// kit          : the kit row. A numeric column that is not a number raises
//                RunError(err::TypeMismatch).
// state        : the plant; the phase's values are replaced and every total recomputed from
//                the three phases. A 16- or 32-bit total that leaves its range, or a value
//                beyond its type, raises RunError(err::Overflow). On any fault the state is
//                left exactly as it was and no texts are returned.
// totals       : false leaves the texts of the totals empty (their figures are computed
//                and checked all the same), for a run that another phase's run follows.
// The limit checks follow in the window.
KitResult S_CalcKit(int index, int listPosition, QStringView txtLinea, const KitRow& kit,
                    PlantState& state, bool totals = true);

}  // namespace solvan::calc
