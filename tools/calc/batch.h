// solvan-calc --batch: many designs, one JSON object a line on standard input, one result a
// line on standard output, in the same order.
//
// A design line holds the keys of the options ("localita", "superficie", "tilt", "azimut",
// "kit": {"L1": [id, qta], ...}, "area", "potenza_impegnata", "consumo", "linea", "utente",
// "note", "batteria": id, "finanza": {"iva": 22, "tetto": "terrazzo", ...}); each goes through
// the option's own reading and checks, and the design is then computed as a fresh sizing
// window resuming it would compute it, with its self-consumption estimate and the financial
// analysis that uses it: the result is what --json prints for the same options (compact, on
// one line). A line that cannot be a design gives {"errore": "...", "riga": N}, N from 1, and
// the batch goes on.
//
// The reference tables are read and checked once. The lines are taken in chunks, computed on
// every core and written in their order; memory does not grow with the number of lines.
#pragma once

#include "data/batteries.h"
#include "detail/calc/prices.h"
#include "sizing/calc/designtexts.h"
#include "sizing/calc/kitsizing.h"
#include "tools/calc/calcoptions.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace solvan::data {
class ReferenceTables;
}

namespace solvan::tools {

// The reference data of a batch, in memory.
class BatchTables {
public:
    // `batteries`: the catalogue (data::readBatteries); `year`: the calendar year of the
    // estimate's load (selfconsumption::annoCorrente).
    BatchTables(const data::ReferenceTables& tables, FreshWindow fresh,
                const calc::PriceParameters& parameters, std::vector<data::Battery> batteries,
                int year);

    // A copy sharing no text with this one, for another thread.
    BatchTables clone() const;

    struct Site {
        calc::SiteTexts texts;
        std::string provenance;  // the "provenienza" object, JSON
        double longitudine = 0;  // degrees east, as the window's label reads
        // The terms of its latitude, as the irradiation run reads the latitude text (shared
        // by the copies: plain numbers, never written).
        std::shared_ptr<const calc::SiteYear> year;
    };
    struct Surface {
        float albedo = 0;  // the reflectance, as selecting the surface sets it
    };
    struct Kit {
        int id = 0;
        calc::KitRow row;
        double count = 0;  // TableCatalogue::kitCount
    };

    const Site* site(int id) const;
    const FreshWindow& fresh() const { return fresh_; }
    const std::vector<Surface>& surfaces() const { return surfaces_; }
    const std::vector<Kit>& kits() const { return kits_; }  // by list position
    const calc::PriceParameters& parameters() const { return parameters_; }
    // The catalogue's battery with this Id; none for 0 and Ids it lacks.
    const data::Battery* battery(int id) const;
    int year() const { return year_; }
    // What the checks of the options read (it refers to this object).
    TableCatalogue catalogue() const;

private:
    BatchTables() = default;

    FreshWindow fresh_;
    std::vector<Site> sites_;
    std::vector<int> siteIndex_;  // by locality Id: position in sites_, -1 none
    std::vector<Surface> surfaces_;
    std::vector<Kit> kits_;
    std::vector<int> kitIndex_;  // by kit Id: position in kits_, -1 none
    calc::PriceParameters parameters_;
    std::vector<data::Battery> batteries_;
    int year_ = 0;
};

// The result of one line (`row` from 1), without the end of line, appended to `out`.
void batchLine(std::string_view line, std::int64_t row, const BatchTables& tables,
               std::string& out);

// Reads the lines of `in` to its end and writes their results to `out`, on `threads` threads
// (0: one per core). False when `out` could not be written.
bool runBatch(std::FILE* in, std::FILE* out, const BatchTables& tables, int threads = 0);

}  // namespace solvan::tools
