// The tables of a Solvan database.
//
// Three reference tables hold every value scrambled (F_Codifica over the Windows-1252 bytes of
// the text, stored as a BLOB); only their integer key Id is plain. Ids run 1, 2, 3 ... in the
// order the windows list the rows, which the sizing window relies on when it selects a surface
// or a kit by list position. Progetti holds the saved designs in plain columns.
// SQLite compares table and column names without regard to case, as the program expects
// (Progetti/progetti, Id/id).
#pragma once

#include <array>
#include <string_view>

namespace solvan::data::schema {

inline constexpr std::string_view kLocalities = "UNI10349K";
inline constexpr std::string_view kSurfaces = "RiflettanzaK";
inline constexpr std::string_view kKits = "KitImpiantiK";
inline constexpr std::string_view kProjects = "Progetti";

// Scrambled columns of UNI10349K, after Id.
inline constexpr std::array<std::string_view, 32> kLocalityColumns = {
    "Provincia",   "Altitudine", "LatGradi", "LatPrimi", "Latitudine", "LonGradi", "LonPrimi",
    "Longitudine", "Hh1",        "Hh2",      "Hh3",      "Hh4",        "Hh5",      "Hh6",
    "Hh7",         "Hh8",        "Hh9",      "Hh10",     "Hh11",       "Hh12",     "WHh1",
    "WHh2",        "WHh3",       "WHh4",     "WHh5",     "WHh6",       "WHh7",     "WHh8",
    "WHh9",        "WHh10",      "WHh11",    "WHh12"};

// Plain column of UNI10349K after the scrambled ones: 1 for the rows the sizing window lists,
// 0 for rows of an earlier table kept because saved projects refer to them. Archives built
// before it existed lack it; it is added (every row listed) the first time the archive is held
// for writing.
inline constexpr std::string_view kListedColumn = "InLista";

// Plain columns of UNI10349K after InLista: where each row's figures come from.
//   Tipo         "comune"   derived for a comune from the nearby stations (the shipped list),
//                "stazione" a row of the former 66-station table, kept for the projects on it,
//                "utente"   imported by the designer from a PVGIS or EPW file,
//                "tabella"  loaded as a whole table with solvan-setup --localita;
//   Provenienza  JSON text {"fonte": "...", "stazioni": [{"nome": "...", "km": 6.7}, ...]}:
//                the source, and for a comune the stations it was derived from, nearest first.
// Archives built before they existed lack them (every row is then of the former table).
inline constexpr std::string_view kSourceTypeColumn = "Tipo";
inline constexpr std::string_view kSourceColumn = "Provenienza";

// Scrambled columns of RiflettanzaK, after Id.
inline constexpr std::array<std::string_view, 2> kSurfaceColumns = {"TipoSuperficie",
                                                                    "riflettanza"};

// Scrambled columns of KitImpiantiK, after Id.
inline constexpr std::array<std::string_view, 17> kKitColumns = {"nomeKit",
                                                                 "PotenzaKit",
                                                                 "AreaI",
                                                                 "Nstringe",
                                                                 "TipoM",
                                                                 "SizeM",
                                                                 "NmoduliStringa",
                                                                 "NmoduliTot",
                                                                 "StringaTensione",
                                                                 "Inverter",
                                                                 "PrezzoInverter",
                                                                 "DescStruTER",
                                                                 "PrezzoStruTerrazzo",
                                                                 "DescStruFAL",
                                                                 "PrezzoStruFalda",
                                                                 "PrezzoTerrazzo",
                                                                 "PrezzoFalda"};

// Integrita: the archive's own check values, one row per Voce (name) with its Valore.
inline constexpr std::string_view kIntegrity = "Integrita";

// Columns of Progetti after id, with their SQLite types. id is an INTEGER PRIMARY KEY
// AUTOINCREMENT: the database assigns it, a deleted id is never given out again.
struct Column {
    std::string_view name;
    std::string_view type;
};
inline constexpr std::array<Column, 23> kProjectColumns = {{
    {"NomeProgetto", "TEXT"}, {"Utente", "TEXT"},     {"PtzaImp", "REAL"},
    {"LineaMT", "TEXT"},      {"Consumo", "INTEGER"}, {"AreaDisp", "INTEGER"},
    {"Note", "TEXT"},         {"IDLuogo", "INTEGER"}, {"Luogo", "TEXT"},
    {"Azimut", "INTEGER"},    {"Tilt", "INTEGER"},    {"coeffAlbedo", "REAL"},
    {"IDalbedo", "INTEGER"},  {"DescAlbedo", "TEXT"}, {"QtaL1", "INTEGER"},
    {"IDKitL1", "INTEGER"},   {"nomeKitL1", "TEXT"},  {"QtaL2", "INTEGER"},
    {"IDKitL2", "INTEGER"},   {"nomeKitL2", "TEXT"},  {"QtaL3", "INTEGER"},
    {"IDKitL3", "INTEGER"},   {"nomeKitL3", "TEXT"},
}};

}  // namespace solvan::data::schema
