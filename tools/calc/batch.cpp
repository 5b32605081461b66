/*
 * Runs many plant designs given as JSON lines and writes one JSON result line for each, in input
 * order. runBatch reads the input in blocks, cuts it into lines and shares chunks of them out to
 * threads. For each line, batchLine parses the JSON, arguments turns it into the command-line
 * options of a single run, and design computes the sizing, the self-consumption estimate and the
 * financial analysis against the reference tables. BatchTables holds those tables indexed by id,
 * and each extra thread works on its own clone, whose texts share no string buffers with the
 * original. A refused line becomes an object holding the error message and the line's 1-based row
 * number.
 */
#include "tools/calc/batch.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "core/vectorstate.h"
#include "data/referencetables.h"
#include "finance/calc/finance.h"
#include "finance/calc/plantfigures.h"
#include "selfconsumption/calc/designestimate.h"
#include "sizing/calc/design.h"
#include "sizing/referencerows.h"
#include "tools/calc/calcoutput.h"
#include "tools/calc/jsonline.h"
#include "tools/calc/jsonwriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace solvan::tools {

namespace {

// A text of its own: two threads never share the reference count of a string.
QString own(const QString& s) {
    // Copying the characters gives the text a buffer of its own, and a null text stays null
    // instead of becoming an empty one.
    return s.isNull() ? QString() : QString(s.constData(), s.size());
}

template <std::size_t N>
std::array<QString, N> own(const std::array<QString, N>& a) {
    std::array<QString, N> out;
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = own(a[i]);
    }
    return out;
}

calc::KitRow own(const calc::KitRow& k) {
    // Every text field of the row is copied through own, in the order the row is built, so a
    // cloned kit shares no buffer with the original.
    return calc::KitRow{own(k.nomeKit),
                        own(k.PotenzaKit),
                        own(k.AreaI),
                        own(k.Nstringe),
                        own(k.TipoM),
                        own(k.SizeM),
                        own(k.NmoduliStringa),
                        own(k.NmoduliTot),
                        own(k.StringaTensione),
                        own(k.Inverter),
                        own(k.PrezzoInverter),
                        own(k.DescStruTER),
                        own(k.PrezzoStruTerrazzo),
                        own(k.DescStruFAL),
                        own(k.PrezzoStruFalda),
                        own(k.PrezzoTerrazzo),
                        own(k.PrezzoFalda)};
}

[[noreturn]] void refuse(const QString& message) {
    // Every refusal of a line goes through here as an InvalidCall RunError, and batchLine turns
    // its description into the line's error object.
    throw RunError(err::InvalidCall, message);
}

QString keyName(const std::string& key) {
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// A number of the line as the option's text: whole numbers without a point, the rest as
// written, so that the option's own reading decides.
QString numberText(const JsonValue& v) {
    // Whole values print without a point: a token 3.0 gives "3". Values like 2.5, or 1e20 (beyond
    // the 1e15 bound that keeps the long long cast in range), keep their token as written.
    if (std::isfinite(v.number) && v.number == std::floor(v.number) && std::fabs(v.number) < 1e15) {
        return QString::number(static_cast<long long>(v.number));
    }
    return QString::fromLatin1(v.token.data(), qsizetype(v.token.size()));
}

const JsonValue& expect(const JsonValue& v, JsonValue::Kind kind, const QString& what,
                        const char* expected) {
    if (v.kind != kind) {
        // The message has the form "name: expected.", for example "tilt: serve un numero intero.".
        refuse(QStringLiteral("%1: %2.").arg(what, QString::fromUtf8(expected)));
    }
    return v;
}

// The design line as the command line of a single run.
QStringList arguments(const JsonValue& design) {
    using K = JsonValue::Kind;
    // The first item takes the place of the program name of a command line.
    QStringList args{QStringLiteral("solvan-calc")};
    // Keys become options in the order the line lists them.
    for (const auto& [key, v] : design.members) {
        const QString name = keyName(key);
        if (key == "localita" || key == "superficie" || key == "tilt" || key == "azimut" ||
            key == "batteria") {
            // Only the JSON kind is checked here. Whether the number is whole is left to the
            // option's own parsing: a tilt of 30.5 is passed on as "--tilt=30.5".
            expect(v, K::Number, name, "serve un numero intero");
            args << QStringLiteral("--") + name + QLatin1Char('=') + numberText(v);
        } else if (key == "area" || key == "consumo" || key == "potenza_impegnata") {
            expect(v, K::Number, name, "serve un numero");
            // Underscores become hyphens, so potenza_impegnata is passed as --potenza-impegnata,
            // and lineMessage maps the name back in error messages.
            args << QStringLiteral("--") +
                        QString(name).replace(QLatin1Char('_'), QLatin1Char('-')) +
                        QLatin1Char('=') + numberText(v);
        } else if (key == "linea" || key == "utente" || key == "note") {
            expect(v, K::String, name, "serve un testo");
            args << QStringLiteral("--") + name + QLatin1Char('=') + QString::fromStdString(v.text);
        } else if (key == "kit") {
            expect(v, K::Object, name, "serve un oggetto come {\"L1\": [id, quantità]}");
            for (const auto& [phase, pair] : v.members) {
                const QString what = QStringLiteral("kit ") + keyName(phase);
                // Each phase must hold exactly two numbers: {"L1": [5, 2]} becomes --kit=L1=5:2.
                if (pair.kind != K::Array || pair.items.size() != 2 ||
                    pair.items[0].kind != K::Number || pair.items[1].kind != K::Number) {
                    refuse(
                        QStringLiteral("%1: serve [id, quantità], due numeri interi.").arg(what));
                }
                args << QStringLiteral("--kit=") + keyName(phase) + QLatin1Char('=') +
                            numberText(pair.items[0]) + QLatin1Char(':') +
                            numberText(pair.items[1]);
            }
        } else if (key == "finanza") {
            expect(v, K::Object, name, "serve un oggetto come {\"iva\": 22}");
            for (const auto& [parameter, value] : v.members) {
                QString text;
                if (value.kind == K::Number) {
                    // Finance numbers keep their token exactly as written, so 22.0 stays "22.0",
                    // unlike the options above that go through numberText.
                    text = QString::fromLatin1(value.token.data(), qsizetype(value.token.size()));
                } else if (value.kind == K::String) {
                    text = QString::fromStdString(value.text);
                } else {
                    refuse(QStringLiteral("finanza %1: serve un numero o un testo.")
                               .arg(keyName(parameter)));
                }
                args << QStringLiteral("--finanza=") + keyName(parameter) + QLatin1Char('=') + text;
            }
        } else {
            refuse(QStringLiteral("chiave sconosciuta \"%1\" (sono ammesse localita, superficie, "
                                  "tilt, azimut, kit, area, potenza_impegnata, consumo, linea, "
                                  "utente, note, batteria, finanza).")
                       .arg(name));
        }
    }
    return args;
}

// The options' messages name them as on the command line; a line names its keys.
QString lineMessage(QString message) {
    // Only a message that starts with an option name is rewritten. The dashes go, and the 17
    // characters of potenza-impegnata go back to the key's spelling: "--potenza-impegnata: ..."
    // becomes "potenza_impegnata: ...".
    if (message.startsWith(QLatin1String("--"))) {
        message.remove(0, 2);
        if (message.startsWith(QLatin1String("potenza-impegnata"))) {
            message.replace(0, 17, QStringLiteral("potenza_impegnata"));
        }
    }
    return message;
}

// Writes one design line into out, throwing RunError when the line itself is refused. A failure of
// the sizing or finance calculations does not throw; it only leaves its part out of the result.
void design(const JsonValue& line, const BatchTables& t, std::string& out) {
    if (line.kind != JsonValue::Kind::Object) {
        refuse(QStringLiteral("la riga non è un oggetto JSON."));
    }
    // Checks run in this order, each throwing on its first problem before anything is computed:
    // option parsing, then ids against the tables, then the battery id.
    const CalcOptions options = parseCalcOptions(arguments(line));
    checkAgainstTables(options, t.catalogue());
    checkBattery(options, [&t](int id) { return t.battery(id) != nullptr; });
    const OptionProject p = optionProject(options, t.fresh());

    // The fields as the resume writes them, and as the window's own handlers then keep them.
    calc::ResumedFields fields = calc::resumedFields(p.tilt, p.azimut, p.coeffAlbedo, p.kitCount,
                                                     p.ptzaImp, p.consumo, p.area);
    restoreEmptyCustomerFields(options, fields);
    for (QString& kits : fields.txtLinea) {
        kits = calc::phaseKitsText(kits);
    }
    const BatchTables::Site* site = t.site(p.idLuogo);
    if (site == nullptr) {
        refuse(QStringLiteral("localita: nessuna località con Id %1.").arg(p.idLuogo));
    }

    calc::DesignInput in;
    in.parameters = t.parameters();
    in.irradiation.lblLatitudine = site->texts.lblLatitudine;
    in.irradiation.txtTilt = fields.txtTilt;
    in.irradiation.txtAzimut = fields.txtAzimut;
    in.irradiation.lblKwh = site->texts.lblKwh;
    in.irradiation.site = site->year.get();
    // Surface ids count from 1, and an id outside the list falls back to the first surface:
    // idAlbedo 0 gives size_t(-1), far beyond size(), and so entry 0.
    const std::size_t surface = std::size_t(p.idAlbedo - 1);
    in.irradiation.gAlbedo =
        surface < t.surfaces().size() ? t.surfaces()[surface].albedo : t.surfaces().front().albedo;
    for (std::size_t i = 0; i < 3; ++i) {
        // The kit list selects position Id - 1; one it does not have shows nothing, which
        // counts as its first entry.
        int position = p.kitId[i] - 1;
        // A kitId of 0 gives position -1 and so entry 0, and an Id past the end of the list does
        // the same.
        if (position < 0 || std::size_t(position) >= t.kits().size()) {
            position = 0;
        }
        in.kits[i].listPosition = position;
        in.kits[i].txtLinea = fields.txtLinea[i];
        in.kits[i].kit = t.kits()[std::size_t(position)].row;
    }
    in.txtArea = fields.txtArea;
    in.txtPtzaImp = fields.txtPtzaImp;
    in.txtConsumo = fields.txtConsumo;

    // A design that cannot be computed shows no figure, and its plant is empty.
    std::optional<calc::DesignResult> result;
    // A RunError of the sizing is swallowed. result stays empty, and the design still writes its
    // texts with an empty plant.
    try {
        result = calc::recomputeDesign(in);
    } catch (const RunError&) {
    }
    const calc::PlantState plant = result ? result->state : calc::PlantState{};
    // The estimate of the design with its battery, as the window makes it; a design that
    // cannot be computed has none.
    const data::Battery* battery = t.battery(p.batteria);
    selfconsumption::Stima estimate;
    // Without a result the estimate stays default-constructed.
    if (result) {
        estimate = selfconsumption::stimaDelProgetto(
            in, *result, site->longitudine,
            battery != nullptr ? std::optional(ui::batteriaOf(*battery)) : std::nullopt, t.year());
    }
    // The result's texts are taken over, not copied: it is not read again.
    const calc::SizingTexts texts =
        result ? calc::sizingTexts(site->texts, fields.txtalbedo, in, std::move(*result))
               : calc::sizingTexts(site->texts, fields.txtalbedo, in, nullptr);
    // For a design that could not be computed, the detail is made from the empty plant.
    const calc::DetailTexts detail = calc::detailTexts(plant, t.parameters());

    std::optional<finance::Result> analysis;
    // A RunError anywhere in this block, setParameter included, leaves analysis empty instead of
    // refusing the line.
    try {
        finance::Parameters parameters;
        for (const auto& [key, value] : options.finanza) {
            finance::setParameter(parameters, key, value);
        }
        finance::PlantFigures figures =
            finance::plantFigures(plant, num::leadingNumber(fields.txtConsumo), t.parameters());
        // Without a battery, the battery price counts as 0.
        finance::applyEstimate(figures, battery != nullptr ? battery->prezzo : 0.0, estimate);
        // Without energy the analysis refuses the design: no need to ask it.
        if (finance::producesEnergy(figures)) {
            analysis = finance::analyse(parameters, figures);
        }
    } catch (const RunError&) {
    }
    // Output goes straight into out. If this throws partway through, batchLine cuts out back to
    // where the line began.
    appendDesignJson(out, texts, detail, site->provenance, analysis, estimate);
}

}  // namespace

// Builds id lookups: siteIndex_ and kitIndex_ map a table id to a position in sites_ or kits_,
// with -1 for ids that have no row.
BatchTables::BatchTables(const data::ReferenceTables& tables, FreshWindow fresh,
                         const calc::PriceParameters& parameters,
                         std::vector<data::Battery> batteries, int year)
    : fresh_(std::move(fresh)),
      parameters_(parameters),
      batteries_(std::move(batteries)),
      year_(year) {
    for (const data::ReferenceRow& row : tables.allLocalities()) {
        // Negative ids cannot index the vector and are skipped.
        if (row.id < 0) {
            continue;
        }
        if (std::size_t(row.id) >= siteIndex_.size()) {
            // Growing fills the new slots with -1: ids 1 and 4 give an index of size 5, with slots
            // 0, 2 and 3 at -1.
            siteIndex_.resize(std::size_t(row.id) + 1, -1);
        }
        // With a repeated id the later row takes the index slot, and the earlier Site stays in
        // sites_ but can no longer be reached.
        siteIndex_[std::size_t(row.id)] = int(sites_.size());
        Site site{ui::siteTexts(row), provenanceJson(data::sourceOfRow(row)),
                  num::leadingNumber(row[QStringLiteral("Longitudine")]), nullptr};
        // The irradiation year is computed once here and later shared by the clones; if it fails,
        // year stays null.
        try {
            site.year =
                std::make_shared<const calc::SiteYear>(calc::siteYearOf(site.texts.lblLatitudine));
        } catch (const RunError&) {
            // Left to each design's own run, which meets the fault as the window does.
        }
        sites_.push_back(std::move(site));
    }
    for (const data::ReferenceRow& row : tables.surfaces()) {
        surfaces_.push_back(Surface{num::parseSingle(row[QStringLiteral("riflettanza")])});
    }
    for (const data::ReferenceRow& listed : tables.kits()) {
        // Each listed kit is fetched again by id to get its full row.
        const data::ReferenceRow row = tables.kit(listed.id);
        if (std::size_t(row.id) >= kitIndex_.size()) {
            kitIndex_.resize(std::size_t(row.id) + 1, -1);
        }
        kitIndex_[std::size_t(row.id)] = int(kits_.size());
        kits_.push_back(Kit{row.id, ui::kitRow(row), kitCount(row)});
    }
}

// Makes a copy for another thread. Every text is rebuilt through own, so no QString reference
// count is touched from two threads, while the const SiteYear stays shared through its shared_ptr.
BatchTables BatchTables::clone() const {
    BatchTables c;
    c.fresh_.localityId = fresh_.localityId;
    c.fresh_.localityName = own(fresh_.localityName);
    c.fresh_.txtTilt = own(fresh_.txtTilt);
    c.fresh_.txtAzimut = own(fresh_.txtAzimut);
    for (const QString& s : fresh_.surfaces) {
        c.fresh_.surfaces << own(s);
    }
    c.sites_.reserve(sites_.size());
    for (const Site& s : sites_) {
        Site copy;
        copy.texts.cboCitta = own(s.texts.cboCitta);
        copy.texts.lblAslm = own(s.texts.lblAslm);
        copy.texts.lblLatitudine = own(s.texts.lblLatitudine);
        copy.texts.lblKwh = own(s.texts.lblKwh);
        copy.texts.lblMj = own(s.texts.lblMj);
        copy.provenance = s.provenance;
        copy.longitudine = s.longitudine;
        copy.year = s.year;
        c.sites_.push_back(std::move(copy));
    }
    c.siteIndex_ = siteIndex_;
    // Surfaces hold only a parsed number each and copy as they are.
    c.surfaces_ = surfaces_;
    for (const Kit& k : kits_) {
        c.kits_.push_back(Kit{k.id, own(k.row), k.count});
    }
    c.kitIndex_ = kitIndex_;
    c.parameters_ = parameters_;
    for (const data::Battery& b : batteries_) {
        // The battery is copied whole, then its name is replaced by an owned copy.
        data::Battery copy = b;
        copy.nome = own(b.nome);
        c.batteries_.push_back(std::move(copy));
    }
    c.year_ = year_;
    return c;
}

const BatchTables::Site* BatchTables::site(int id) const {
    // An id below zero, past the index, or on a gap slot gives nullptr.
    if (id < 0 || std::size_t(id) >= siteIndex_.size() || siteIndex_[std::size_t(id)] < 0) {
        return nullptr;
    }
    return &sites_[std::size_t(siteIndex_[std::size_t(id)])];
}

const data::Battery* BatchTables::battery(int id) const {
    // Id 0 means no battery. An id missing from the list also gives nullptr, found by a linear
    // search.
    if (id == 0) {
        return nullptr;
    }
    const auto it = std::find_if(batteries_.begin(), batteries_.end(),
                                 [id](const data::Battery& b) { return b.id == id; });
    return it != batteries_.end() ? &*it : nullptr;
}

TableCatalogue BatchTables::catalogue() const {
    TableCatalogue c;
    // The lambdas capture this, so the catalogue must not outlive these tables.
    c.hasLocality = [this](int id) { return site(id) != nullptr; };
    // Surfaces count from 1: with 4 surfaces, ids 1 to 4 pass.
    c.hasSurface = [this](int id) { return id >= 1 && std::size_t(id) <= surfaces_.size(); };
    c.surfaceCount = int(surfaces_.size());
    c.kitCount = [this](int id) -> std::optional<double> {
        if (id < 0 || std::size_t(id) >= kitIndex_.size() || kitIndex_[std::size_t(id)] < 0) {
            return std::nullopt;
        }
        return kits_[std::size_t(kitIndex_[std::size_t(id)])].count;
    };
    return c;
}

// Appends one result for one input line to out: either the design's JSON or, for a refused line,
// {"errore": message, "riga": row}, never both.
void batchLine(std::string_view line, std::int64_t row, const BatchTables& tables,
               std::string& out) {
    cpu::releaseUpperVectorState();
    // start marks where this line's output begins, so a failure partway through design can drop
    // whatever it had already written.
    const std::size_t start = out.size();
    QString problem;
    try {
        JsonValue value;
        QString error;
        if (!parseJsonLine(line, value, error)) {
            refuse(QStringLiteral("la riga non è un JSON valido: ") + error + QLatin1Char('.'));
        }
        design(value, tables, out);
        return;
    } catch (const RunError& e) {
        problem = lineMessage(e.description());
    } catch (const std::exception& e) {
        // Any other exception gives its own text, decoded with the local 8-bit encoding.
        problem = QString::fromLocal8Bit(e.what());
    }
    out.resize(start);
    JsonWriter w(out);
    w.beginObject();
    w.field("errore", problem);
    w.key("riga");
    // The row is written as a JSON number.
    w.value(double(row));
    w.endObject();
}

// Reads JSON lines from in until a read returns no bytes, and writes one result line for each to
// out in input order. Returns false if any write or the final flush failed.
bool runBatch(std::FILE* in, std::FILE* out, const BatchTables& tables, int threads) {
    if (threads <= 0) {
        // hardware_concurrency may report 0, hence the floor of one thread.
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    }
    // Lines a chunk holds at most: enough to keep every thread busy, few enough that the
    // results of a chunk (a few kilobytes a design) stay small.
    constexpr std::size_t kChunkLines = 2048;
    constexpr std::size_t kReadBlock = 1 << 20;

    std::vector<BatchTables> copies;
    // There is one clone for each thread beyond the first, since the calling thread uses tables
    // itself.
    for (int i = 1; i < threads; ++i) {
        copies.push_back(tables.clone());
    }

    std::string buffer;    // bytes read and not yet taken as lines
    std::size_t used = 0;  // bytes of `buffer` already taken
    // These are views into buffer and stay valid only until buffer is erased or resized, so every
    // pending line is computed before the next read.
    std::vector<std::string_view> lines;
    // Rows counted so far; result rows are numbered from 1.
    std::int64_t row = 0;
    bool end = false;
    bool written = true;

    // The lines of a chunk go in blocks to whichever thread is free (a core busy with other
    // work holds up only the blocks it took); each block's results are written in order.
    constexpr std::size_t kBlockLines = 64;
    // There are enough output slots for a full chunk: 2048 lines in blocks of 64 make 32.
    std::vector<std::string> blocks((kChunkLines + kBlockLines - 1) / kBlockLines);
    auto compute = [&](std::int64_t firstRow) {
        const std::size_t n = lines.size();
        const std::size_t count = (n + kBlockLines - 1) / kBlockLines;
        std::atomic<std::size_t> next{0};
        auto work = [&](const BatchTables& t) {
            // Each thread takes the next unclaimed block index until none are left, so each block
            // is computed by exactly one thread into its own string.
            for (std::size_t b = next++; b < count; b = next++) {
                std::string& o = blocks[b];
                o.clear();
                const std::size_t to = std::min(n, (b + 1) * kBlockLines);
                for (std::size_t i = b * kBlockLines; i < to; ++i) {
                    // With firstRow 2049, the first line of the second chunk is reported as row
                    // 2049.
                    batchLine(lines[i], firstRow + std::int64_t(i), t, o);
                    o += '\n';
                }
            }
        };
        std::vector<std::thread> workers;
        // No more workers are started than there are blocks. Worker k uses clone k - 1, while the
        // calling thread works with the original tables.
        for (int k = 1; k < threads && std::size_t(k) < count; ++k) {
            workers.emplace_back(work, std::cref(copies[std::size_t(k - 1)]));
        }
        work(tables);
        for (std::thread& w : workers) {
            w.join();
        }
        // Blocks are written in index order only after all threads have joined, so the output
        // follows the input whichever thread finished first.
        for (std::size_t b = 0; b < count; ++b) {
            const std::string& o = blocks[b];
            if (std::fwrite(o.data(), 1, o.size(), out) != o.size()) {
                // A short write is remembered but does not stop the run.
                written = false;
            }
        }
        // Clearing lines lets the reading loop collect the next chunk.
        lines.clear();
    };

    while (!end) {
        // Keep the unfinished line, read the next block after it.
        buffer.erase(0, used);
        used = 0;
        const std::size_t had = buffer.size();
        buffer.resize(had + kReadBlock);
        // A read may return fewer bytes than asked; only a read that returns none ends the input.
        const std::size_t got = std::fread(buffer.data() + had, 1, kReadBlock, in);
        buffer.resize(had + got);
        end = got == 0;
        for (;;) {
            const char* begin = buffer.data() + used;
            // memchr looks only at the bytes not yet taken.
            const void* nl = std::memchr(begin, '\n', buffer.size() - used);
            std::size_t length = 0;
            if (nl != nullptr) {
                length = std::size_t(static_cast<const char*>(nl) - begin);
            } else if (end && used < buffer.size()) {
                length = buffer.size() - used;  // the last line has no end of line
            } else {
                break;
            }
            std::string_view line(begin, length);
            // A CRLF ending loses its carriage return too.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            // An empty line is kept as well, and gets a row number and an output line of its own.
            lines.push_back(line);
            // The newline is skipped along with the line when there is one.
            used += length + (nl != nullptr ? 1 : 0);
            // A full chunk is computed here, inside the scan, while its views into buffer are
            // still valid.
            if (lines.size() == kChunkLines) {
                compute(row + 1);
                row += std::int64_t(kChunkLines);
            }
        }
        // Leftover lines are computed before the next erase and read would invalidate their views.
        if (!lines.empty()) {
            const std::size_t n = lines.size();
            compute(row + 1);
            row += std::int64_t(n);
        }
    }
    // The flush result counts too, so data held in the stream's buffer that fails to go out also
    // gives false.
    return written && std::fflush(out) == 0;
}

}  // namespace solvan::tools
