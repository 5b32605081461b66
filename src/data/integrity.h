// The archive's check values, kept in the table Integrita (Voce, Valore):
//
//   ControlloChiave   a fixed text scrambled with the key the reference tables were written
//                     with: descrambling needs no guess, comparing it with the same text
//                     scrambled by the key in the settings tells at once whether that key is
//                     the archive's (a wrong key would otherwise show garbled names and give
//                     wrong figures).
//   Impronta          BLAKE2b-256 over every stored value of the three reference tables (the
//                     locality provenance columns Tipo and Provenienza included), in
//                     table and Id order (with the tables' and columns' names and each value's
//                     length, so that no two contents hash alike), hex: range checks cannot see
//                     a value damaged into another plausible one, the digest does.
//   UltimoIdLocalita  the highest locality Id ever given out: ids are never reused.
//
// Written by the installer step with the tables, and whenever the tables are rewritten. An
// archive built before the table existed is adopted at its first start held for writing: when
// every reference row passes its checks with the key in the settings, the values are written
// then (and the locality table gets its InLista column).
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>

namespace solvan::data {

// The digest of the reference tables as stored (32 bytes).
QByteArray referenceDigest(QSqlDatabase& db);

// The key's check value as stored.
QByteArray keyCheckValue(std::int32_t key);

// Writes the check values of the tables as they now stand (creating Integrita and, when it is
// missing, the locality table's InLista column). Runs inside the caller's transaction.
// `lastLocalityId`: the highest locality Id ever given out; 0 takes the table's highest.
void writeIntegrity(QSqlDatabase& db, std::int32_t key, int lastLocalityId = 0);

// The highest locality Id ever given out (at least the table's highest).
int lastLocalityId(QSqlDatabase& db);

enum class IntegrityState {
    Verified,    // key and digest match
    Adopted,     // an archive without check values: rows checked, values written now
    Unverified,  // an archive without check values that cannot be written: rows checked only
};

// Checks `key` and the digest of the reference tables. Raises RunError(err::WrongKey) when the
// key is not the archive's, RunError(err::DamagedReferenceData) when the tables do not match
// their digest or (archive without check values) a row fails its checks. `mayWrite`: adopt an
// archive without check values (one transaction).
IntegrityState verifyArchive(QSqlDatabase& db, std::int32_t key, bool mayWrite,
                             const QString& path);

// Does the archive have its check values?
bool hasIntegrity(QSqlDatabase& db);

}  // namespace solvan::data
