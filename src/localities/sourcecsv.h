// Reading the station list and the comuni list (the reference files of the locality table).
//
// Both files are UTF-8 CSV: "," between fields, "." as decimal separator whatever the desktop
// locale, no quoting (no field holds a comma), one header line naming the columns. Columns
// are found by their header name, so their order and any extra column do not matter. Blank
// lines are skipped; CRLF, LF and a lone CR all end a line; a byte-order mark is dropped.
//
//   stations: id, provincia (name), altitudine (m), latitudine, longitudine (decimal degrees),
//             hh1..hh12 (MJ/m² per day), whh1..whh12 (kWh/m² per day), wmo, tipo
//             ("" or island, cape, summit, pass, mountain, hill); other columns ignored.
//   comuni:   istat (six digits), comune, sigla (two capital letters), regione, lat, lon
//             (decimal degrees), alt (whole metres).
//
// A malformed file is refused as a whole with RunError(err::InvalidCall) and a message naming
// the file, the line and the column (number and header name):
//   stations.csv, riga 5, colonna 12 (hh3): valore mancante o non numerico "x".
// A file that cannot be read raises RunError(err::FileNotFound).
#pragma once

#include "localities/derivation.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace solvan::localities {

std::vector<Station> parseStations(const QByteArray& content, const QString& fileName);
std::vector<Comune> parseComuni(const QByteArray& content, const QString& fileName);

// The same from a file; messages name the file without its folder.
std::vector<Station> readStations(const QString& path);
std::vector<Comune> readComuni(const QString& path);

}  // namespace solvan::localities
