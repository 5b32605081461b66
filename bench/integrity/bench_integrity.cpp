// The archive's checks at start, on the full reference tables and on a locality table of
// 8,000 rows (the size of a table of every Italian municipality), with 10,000 projects stored.
//
//   BM_QuickCheck        PRAGMA quick_check on the archive with 10,000 projects
//   BM_OpenExclusive     Database::openExclusive on it (exclusive hold, schema, quick check)
//   BM_Digest/rows       digest of the reference tables (shipped: 66 localities; 8,000)
//   BM_VerifyArchive     key check value and digest compared, shipped tables
//   BM_LocalityRead      one locality row read, descrambled and checked
#include "data/database.h"
#include "data/integrity.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace solvan;

namespace {

constexpr std::int32_t kKey = 4242;
constexpr int kProjects = 10000;
QTemporaryDir* folder = nullptr;

QString path(int localities) {
    return folder->filePath(QStringLiteral("solvan-%1.db").arg(localities));
}

// The shipped tables, the localities repeated (ids renumbered) up to `rows` when given.
void build(int rows) {
    data::ReferenceData d = data::loadReferenceData();
    if (rows > 0) {
        const std::vector<QStringList> shipped = d.localities.rows;
        d.localities.rows.clear();
        for (int i = 0; i < rows; ++i) {
            QStringList row = shipped[std::size_t(i) % shipped.size()];
            row[0] = QString::number(i + 1);
            d.localities.rows.push_back(row);
        }
    }
    data::BuildOptions options;
    options.target = path(rows);
    options.key = kKey;
    data::buildReferenceDatabase(d, options);
    auto db = data::Database::openExclusive(options.target);
    QSqlQuery q(db->sql());
    q.exec(QStringLiteral("BEGIN"));
    q.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO Progetti (NomeProgetto, Utente, PtzaImp, LineaMT, Consumo, AreaDisp, "
               "Note, IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, DescAlbedo, QtaL1, "
               "IDKitL1, nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, IDKitL3, nomeKitL3) "
               "SELECT 'PROGETTO ' || i, Utente, PtzaImp, LineaMT, Consumo, AreaDisp, Note, "
               "IDLuogo, Luogo, Azimut, Tilt, coeffAlbedo, IDalbedo, DescAlbedo, QtaL1, IDKitL1, "
               "nomeKitL1, QtaL2, IDKitL2, nomeKitL2, QtaL3, IDKitL3, nomeKitL3 "
               "FROM n, Progetti WHERE Progetti.id = 1")
               .arg(kProjects - 1));
    q.exec(QStringLiteral("COMMIT"));
}

void BM_QuickCheck(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(0));
    for (auto _ : state) {
        QSqlQuery q(db->sql());
        q.exec(QStringLiteral("PRAGMA quick_check(1)"));
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    }
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond);

void BM_OpenExclusive(benchmark::State& state) {
    for (auto _ : state) {
        auto db = data::Database::openExclusive(path(0));
        benchmark::DoNotOptimize(db.get());
    }
}
BENCHMARK(BM_OpenExclusive)->Unit(benchmark::kMillisecond);

void BM_Digest(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::referenceDigest(db->sql()));
    }
}
BENCHMARK(BM_Digest)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_VerifyArchive(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::verifyArchive(db->sql(), kKey, false, db->path()));
    }
}
BENCHMARK(BM_VerifyArchive)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LocalityRead(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(0));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.locality(51));
    }
}
BENCHMARK(BM_LocalityRead)->Unit(benchmark::kMicrosecond);

void BM_LocalityList(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(int(state.range(0))));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.localities());
    }
}
BENCHMARK(BM_LocalityList)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    build(0);
    build(8000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
