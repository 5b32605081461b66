// Where a locality's figures come from: the provenance stored with every row of the locality
// table (plain columns Tipo and Provenienza, schema.h), its text on screen and in the outputs,
// and the credit the data's licences ask for.
//
// A comune's twelve values are a weighted mean of up to three typical-year stations (or one
// station within 1 km, localities/derivation.h); the provenance names them with their
// distance, nearest first, so that the designer can judge how far the figures travelled:
//   "Irraggiamento TMYx 2011-2025: ROMA URBE 6,7 km, ROMA CIAMPINO 11,1 km, GUIDONIA 21,8 km"
// A row imported from the designer's file says which file and which data
// ("TMY PVGIS 2005-2023 (tmy_45.000_8.000_2005_2023.csv)"); a row of the former table says it
// is one.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace solvan::data {

// Values of the column Tipo.
inline constexpr const char* kTipoComune = "comune";      // derived for a comune (the list)
inline constexpr const char* kTipoStazione = "stazione";  // a row of the former table
inline constexpr const char* kTipoUtente = "utente";      // the designer's own PVGIS/EPW data
inline constexpr const char* kTipoTabella = "tabella";    // loaded with --localita

// The source of every row of the former table (before the comuni): 66 stations with the
// typical years of 1951-1970.
inline constexpr const char* kFormerSource = "Tabella delle località precedente (1951-1970)";

// The credit the data's sources ask for (About box, README), one line.
inline constexpr const char* kDataCredit =
    "Irraggiamento: medie mensili calcolate dai file TMYx 2011-2025 (climate.onebuilding.org; "
    "dati NCEI ISD e Copernicus ERA5). Elenco comuni e altitudini: Istat (CC BY). Coordinate: "
    "GeoNames, www.geonames.org (CC BY 4.0).";

struct LocalitySource {
    QString tipo;   // kTipoComune, kTipoStazione, kTipoUtente or kTipoTabella
    QString fonte;  // "Irraggiamento TMYx 2011-2025", "TMY PVGIS 2005-2023 (file.csv)" ...
    // The stations a comune's values come from, nearest first: name and distance, km (one
    // decimal). Empty for the other kinds of row.
    QList<QPair<QString, double>> stazioni;
    bool inLista = true;  // listed in the sizing window (false: kept for saved projects)
};

// The Provenienza text of a source: {"fonte":"...","stazioni":[{"nome":"...","km":6.7}]}
// (compact, km rounded to one decimal).
QString sourceJson(const QString& fonte, const QList<QPair<QString, double>>& stazioni);

// Reads a Provenienza text into `source` (fonte and stazioni). Returns the problem ("non è un
// oggetto JSON", ...) or an empty string.
QString parseSourceJson(const QString& json, LocalitySource& source);

// The line under the locality: "fonte: STATION 6,7 km, ..." for a comune (km with one decimal
// and a decimal comma), the fonte alone otherwise.
QString provenanceLine(const LocalitySource& source);

// The place a locality row names, without what follows it in brackets, folded for comparison:
// "Roma (Ciampino)" and "Roma (RM)" both give "roma". Used to find the comune of the same name
// as a row of the former table.
QString placeKey(const QString& rowName);

// Does the comune row name `comuneRow` ("Bolzano/Bozen (BZ)") name the place `key` (a
// placeKey)? Either part of a bilingual name counts ("bolzano" and "bozen").
bool namesPlace(const QString& comuneRow, const QString& key);

}  // namespace solvan::data
