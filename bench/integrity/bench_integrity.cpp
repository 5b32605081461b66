// The archive's checks at start and the reads of the locality table, on the shipped tables
// (7,894 comuni) with 10,000 projects stored, and on an archive of the former 66-station table
// upgraded to the comuni (7,960 rows).
//
//   BM_BuildDatabase       the installer step: comuni derived, every table checked, scrambled
//                          and written, check values (must stay within 2 s)
//   BM_QuickCheck          PRAGMA quick_check on the archive with 10,000 projects
//   BM_OpenExclusive       Database::openExclusive on it (exclusive hold, schema, quick check)
//   BM_Digest/a            digest of the reference tables (0 shipped, 1 upgraded)
//   BM_VerifyArchive/a     key check value and digest compared
//   BM_LocalityRead        one locality row read, descrambled and checked
//   BM_LocalityList/a      the listed rows as ReferenceRow (Id and Provincia)
//   BM_ListedNames/a       the listed Ids and names for the list (listedLocalityNames)
//   BM_LocalitySource      one row's provenance
//   BM_ComuneOfSameName    the comune of the same name as a former row (upgraded archive)
#include "benchsupport.h"
#include "data/database.h"
#include "data/integrity.h"
#include "data/localityupdate.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace solvan;

namespace {

constexpr std::int32_t kKey = 4242;
constexpr int kProjects = 10000;
QTemporaryDir* folder = nullptr;

// 0: the shipped tables; 1: the former table upgraded to the comuni.
QString path(int archive) {
    return folder->filePath(QStringLiteral("solvan-%1.db").arg(archive));
}

void buildUpgraded() {
    data::BuildOptions options;
    options.target = path(1);
    options.key = kKey;
    data::buildReferenceDatabase(
        data::loadReferenceData(QStringLiteral(SOLVAN_SHARED_DATA "/localities.csv")), options);
    {
        auto db = data::Database::openExclusive(options.target);
        // As the former release built it: no provenance columns.
        QSqlQuery q(db->sql());
        q.exec(QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN Tipo"));
        q.exec(QStringLiteral("ALTER TABLE UNI10349K DROP COLUMN Provenienza"));
        db->sql().transaction();
        data::writeIntegrity(db->sql(), kKey);
        db->sql().commit();
        data::upgradeLocalities(*db, kKey);
    }
}

// The shipped tables, with 10,000 projects.
void build() {
    data::BuildOptions options;
    options.target = path(0);
    options.key = kKey;
    data::buildReferenceDatabase(data::loadReferenceData(), options);
    auto db = data::Database::openExclusive(options.target);
    bench::fillProjects(db->sql(), kProjects);
}

void BM_BuildDatabase(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        data::BuildOptions options;
        options.target = folder->filePath(QStringLiteral("build-%1.db").arg(++n));
        options.key = kKey;
        data::buildReferenceDatabase(data::loadReferenceData(), options);
        state.PauseTiming();
        QFile::remove(options.target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_Digest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VerifyArchive(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data::verifyArchive(db->sql(), kKey, false, db->path()));
    }
}
BENCHMARK(BM_VerifyArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LocalityRead(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(0));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.locality(4718));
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
BENCHMARK(BM_LocalityList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ListedNames(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(int(state.range(0))));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.listedLocalityNames());
    }
}
BENCHMARK(BM_ListedNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LocalitySource(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(0));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.localitySource(4718));
    }
}
BENCHMARK(BM_LocalitySource)->Unit(benchmark::kMicrosecond);

void BM_ComuneOfSameName(benchmark::State& state) {
    auto db = data::Database::openExclusive(path(1));
    const data::ReferenceTables tables(db->sql(), kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.comuneOfSameName(51));
    }
}
BENCHMARK(BM_ComuneOfSameName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    build();
    buildUpgraded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
