/*
 * Turns the solvan-calc command line into CalcOptions, checks those options against the reference
 * tables and the battery catalogue, and loads them into the shared state's current project.
 * parseCalcOptions reads the arguments in turn, taking "--name value" or "--name=value", and
 * refuses a bad value with a RunError of err::InvalidCall whose Italian message names the option;
 * the rules on combining --batch and --progetto run only after every argument is read.
 * checkAgainstTables and checkBattery work through a TableCatalogue or a hasBattery function, so
 * the same checks serve the database and in-memory lookups such as BatchTables::catalogue.
 * optionProject merges the options with what a fresh window shows, loadCurrentProject copies the
 * result into the glb globals, and restoreEmptyCustomerFields blanks the customer figures that
 * were not given.
 */
#include "calcoptions.h"

#include "core/numbers.h"
#include "core/runerror.h"
#include "data/batteries.h"
#include "data/referencetables.h"
#include "finance/calc/finance.h"
#include "shell/sharedstate.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>

namespace solvan::tools {

namespace {

// Every refusal carries err::InvalidCall; number() relies on this to tell its own refusals apart
// from a failed parse.
[[noreturn]] void refuse(const QString& message) { throw RunError(err::InvalidCall, message); }

// A whole number within [low, high], or a refusal that names the option.
int wholeNumber(const QString& option, const QString& text, int low, int high) {
    bool ok = false;
    // The text is trimmed, so " 5 " is accepted, while "12.5" or an empty text fails toInt; for
    // example wholeNumber("--tilt", "95", 0, 90) refuses on the range.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        refuse(QStringLiteral("%1: \"%2\" non è un numero intero tra %3 e %4.")
                   .arg(option, text)
                   .arg(low)
                   .arg(high));
    }
    return value;
}

// A non-negative number read by num::parseNumber, with no upper bound, so each caller applies its
// own limit.
double number(const QString& option, const QString& text) {
    try {
        const double v = num::parseNumber(text);
        if (v < 0) {
            refuse(QStringLiteral("%1: il valore non può essere negativo.").arg(option));
        }
        return v;
    } catch (const RunError& e) {
        // The negative-value refusal thrown inside the try carries this number and passes through
        // unchanged; any other RunError from the parse is replaced by a refusal quoting the text.
        if (e.number() == err::InvalidCall) {
            throw;
        }
        refuse(QStringLiteral("%1: \"%2\" non è un numero.").arg(option, text));
    }
}

// --kit L1=ID:QTA
void kitOption(CalcOptions& o, const QString& text) {
    // Both positions come from the whole text, so "L2=5:3" gives phase L2 (index 1), Id "5" and
    // quantity "3", while "L1:=5" has its colon before the '=' and is refused.
    const int eq = text.indexOf(QLatin1Char('='));
    const int colon = text.indexOf(QLatin1Char(':'));
    // The phase is trimmed and upper-cased, so "l1" is accepted as L1.
    const QString phase = text.left(eq).trimmed().toUpper();
    const int index = phase == QLatin1String("L1")   ? 0
                      : phase == QLatin1String("L2") ? 1
                      : phase == QLatin1String("L3") ? 2
                                                     : -1;
    if (eq < 0 || colon < eq || index < 0) {
        refuse(QStringLiteral("--kit: \"%1\" non è nella forma L1=ID:QTA (fase L1, L2 o L3, Id "
                              "del kit, quantità).")
                   .arg(text));
    }
    KitOption kit;
    // The Id must lie in 1..32767 and the quantity in 0..32767, so the int16 cast cannot overflow;
    // checkAgainstTables later tightens the quantity to what the kit allows.
    kit.id = wholeNumber(QStringLiteral("--kit ") + phase + QStringLiteral(" (Id)"),
                         text.mid(eq + 1, colon - eq - 1), 1, 32767);
    kit.quantity = std::int16_t(wholeNumber(QStringLiteral("--kit ") + phase +
                                                QStringLiteral(" (quantità)"),
                                            text.mid(colon + 1), 0, 32767));
    // A second --kit for the same phase replaces the first.
    o.kit[std::size_t(index)] = kit;
}

}  // namespace

QString calcUsage() {
    return QStringLiteral(
        "Uso: solvan-calc [opzioni]\n"
        "Dimensiona un impianto con la finestra di analisi tecnica, senza schermo.\n\n"
        "  --db FILE                 database da usare (predefinito: quello delle impostazioni)\n"
        "  --key N                   chiave dei dati di riferimento (predefinita: impostazioni)\n"
        "  --localita ID             Id della località (tabella UNI10349K)\n"
        "  --superficie N            tipo di superficie, posizione nell'elenco da 1\n"
        "  --tilt T                  angolo di tilt in gradi interi (0-90)\n"
        "  --azimut A                angolo di azimut in gradi interi (-180..180, 0 = sud)\n"
        "  --kit L1=ID:QTA           kit e quantità di una fase (anche L2, L3)\n"
        "  --area X                  superficie disponibile [mq]\n"
        "  --potenza-impegnata X     potenza impegnata [kW]\n"
        "  --consumo X               consumo annuo [kWh]\n"
        "  --linea M|T               linea monofase o trifase\n"
        "  --utente TESTO            nome dell'utente\n"
        "  --note TESTO              note\n"
        "  --batteria ID             batteria dell'archivio Batterie (0 = nessuna)\n"
        "  --progetto ID             calcola il progetto salvato con questo numero (id)\n"
        "  --finanza CHIAVE=VALORE   parametro dell'analisi finanziaria (ripetibile; percentuali\n"
        "                            come numeri, es. iva=10; vedere il README)\n"
        "  --report FILE.pdf         scrive anche l'offerta in PDF (A4)\n"
        "  --mappa                   con --json: la mappa di resa di ogni tilt e azimut\n"
        "  --passi FILE              poi applica le azioni del file, una per riga, come le farebbe\n"
        "                            il progettista (- per lo standard input); vedere il README\n"
        "  --json                    risultato in JSON (testi dei controlli della finestra)\n"
        "  --batch                   molti progetti: un oggetto JSON per riga dallo standard\n"
        "                            input (chiavi come le opzioni: localita, tilt, kit,\n"
        "                            batteria ...), un risultato JSON per riga sullo standard\n"
        "                            output; vedere il README\n"
        "  --help                    questo aiuto\n"
        "  --version                 la versione del programma\n\n"
        "Senza --db e senza impostazioni (primo avvio) crea il database e le impostazioni come\n"
        "solvan-setup e lo segnala sullo standard error.\n"
        "Uscita: 0 fatto, 2 opzioni errate o database mancante, 3 la finestra ha segnalato un "
        "errore.\n");
}

CalcOptions parseCalcOptions(const QStringList& arguments) {
    CalcOptions o;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasValue = false;
        // Only "--" arguments are split, at their first '=', so "--finanza=iva=10" gives the name
        // "--finanza" and the value "iva=10"; "-h=x" stays one unknown name.
        if (const int eq = name.indexOf(QLatin1Char('=')); name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // Takes the value from the "=" form, or else consumes the next argument. "--azimut -30"
        // works because only a "--" prefix is rejected; "--utente --x" is refused, but
        // "--utente=--x" is accepted.
        auto take = [&]() -> QString {
            if (hasValue) {
                return value;
            }
            // An option never takes the next option as its value.
            if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) {
                refuse(QStringLiteral("%1: manca il valore.").arg(name));
            }
            return arguments[++i];
        };
        // The flags ignore any "=value", so "--json=no" still sets json.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            o.help = true;
        } else if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
            o.version = true;
        } else if (name == QLatin1String("--json")) {
            o.json = true;
        } else if (name == QLatin1String("--db")) {
            o.db = take();
            if (o.db.trimmed().isEmpty()) {
                refuse(QStringLiteral("--db: manca il percorso del database."));
            }
        } else if (name == QLatin1String("--key")) {
            o.key = wholeNumber(name, take(), 0, 2147483647);
        } else if (name == QLatin1String("--localita")) {
            o.localita = wholeNumber(name, take(), 1, 32767);
        } else if (name == QLatin1String("--superficie")) {
            o.superficie = wholeNumber(name, take(), 1, 32767);
        } else if (name == QLatin1String("--tilt")) {
            // The range check keeps tilt within 0..90 and azimuth within -180..180, so both int16
            // casts are exact.
            o.tilt = std::int16_t(wholeNumber(name, take(), 0, 90));
        } else if (name == QLatin1String("--azimut")) {
            o.azimut = std::int16_t(wholeNumber(name, take(), -180, 180));
        } else if (name == QLatin1String("--kit")) {
            kitOption(o, take());
        } else if (name == QLatin1String("--area")) {
            const double v = number(name, take());
            // The bound matches the int16 field that num::toInt16 fills.
            if (v > 32767) {
                refuse(QStringLiteral("--area: al massimo 32767 mq."));
            }
            o.area = num::toInt16(v);
        } else if (name == QLatin1String("--potenza-impegnata")) {
            const double v = number(name, take());
            // Values beyond the float range are refused before num::toSingle converts them.
            if (v > double(std::numeric_limits<float>::max())) {
                refuse(QStringLiteral("--potenza-impegnata: valore troppo grande."));
            }
            o.potenzaImpegnata = num::toSingle(v);
        } else if (name == QLatin1String("--consumo")) {
            const double v = number(name, take());
            // The bound is the largest int32, the type that num::toInt32 fills.
            if (v > 2147483647.0) {
                refuse(QStringLiteral("--consumo: valore troppo grande."));
            }
            o.consumo = num::toInt32(v);
        } else if (name == QLatin1String("--linea")) {
            // The line type is accepted in either case and stored upper-case, "m" becoming "M".
            const QString line = take().trimmed().toUpper();
            if (line != QLatin1String("M") && line != QLatin1String("T")) {
                refuse(QStringLiteral("--linea: indicare M (monofase) o T (trifase)."));
            }
            o.linea = line;
        } else if (name == QLatin1String("--batteria")) {
            // Zero is accepted and means no battery; whether a nonzero Id exists is checked later
            // by checkBattery against the catalogue.
            o.batteria = wholeNumber(name, take(), 0, 2147483647);
        } else if (name == QLatin1String("--utente")) {
            o.utente = take();
        } else if (name == QLatin1String("--note")) {
            o.note = take();
        } else if (name == QLatin1String("--finanza")) {
            const QString pair = take();
            // The pair splits at its first '=': eq <= 0 refuses a missing '=' and an empty key
            // such as "=10". The key is trimmed and the value is kept as typed.
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                refuse(QStringLiteral("--finanza: \"%1\" non è nella forma CHIAVE=VALORE (ad "
                                      "esempio iva=10).")
                           .arg(pair));
            }
            // Checked now, so that a wrong key or value stops before anything is computed.
            finance::Parameters check;
            try {
                finance::setParameter(check, pair.left(eq).trimmed(), pair.mid(eq + 1));
            } catch (const RunError& e) {
                refuse(QStringLiteral("--finanza: ") + e.description());
            }
            // Repeated --finanza options are kept in order, so the later ones come after the
            // earlier ones in the list.
            o.finanza.append({pair.left(eq).trimmed(), pair.mid(eq + 1)});
        } else if (name == QLatin1String("--batch")) {
            o.batch = true;
        } else if (name == QLatin1String("--mappa")) {
            o.mappa = true;
        } else if (name == QLatin1String("--report")) {
            o.report = take();
            if (o.report->trimmed().isEmpty()) {
                refuse(QStringLiteral("--report: indicare il file PDF da scrivere."));
            }
        } else if (name == QLatin1String("--passi")) {
            // "-" is a valid value, meaning standard input; only an empty text is refused, with no
            // trimming here, unlike --report.
            o.passi = take();
            if (o.passi->isEmpty()) {
                refuse(QStringLiteral("--passi: indicare un file (oppure - per lo standard input)."));
            }
        } else if (name == QLatin1String("--progetto")) {
            o.progetto = wholeNumber(name, take(), 1, 2147483647);
        } else {
            refuse(QStringLiteral("opzione sconosciuta \"%1\" (--help per l'elenco).").arg(name));
        }
    }
    // An optional counts when it is present, whatever its value, so "--tilt 0" and "--batteria 0"
    // count as design options.
    const bool designOptions = o.localita || o.superficie || o.tilt || o.azimut || o.kit[0] ||
                               o.kit[1] || o.kit[2] || o.potenzaImpegnata || o.consumo || o.area ||
                               o.linea || o.utente || o.note || o.batteria;
    // With --batch only --db, --key, --json and the help and version flags may appear, because
    // each design comes from a line of standard input.
    if (o.batch &&
        (designOptions || o.progetto || o.passi || o.report || o.mappa || !o.finanza.isEmpty())) {
        refuse(
            QStringLiteral("--batch legge i progetti dallo standard input, uno per riga: non "
                           "si combina con le opzioni di un progetto, --finanza, --progetto, "
                           "--passi, --report e --mappa."));
    }
    // --progetto may still be combined with --finanza, --passi, --report and --mappa.
    if (o.progetto && designOptions) {
        refuse(QStringLiteral("--progetto calcola un progetto salvato così com'è: non si combina "
                              "con le opzioni del progetto."));
    }
    return o;
}

// Only the options that were given are looked up; an absent locality, surface or kit is not
// checked.
void checkAgainstTables(const CalcOptions& o, const TableCatalogue& tables) {
    if (o.localita && !tables.hasLocality(*o.localita)) {
        refuse(QStringLiteral("--localita: nessuna località con Id %1.").arg(*o.localita));
    }
    if (o.superficie && !tables.hasSurface(*o.superficie)) {
        // surfaceCount is only for this message; the ReferenceTables overload fills it only when
        // --superficie was given.
        refuse(QStringLiteral("--superficie: nessun tipo di superficie in posizione %1 (sono %2).")
                   .arg(*o.superficie)
                   .arg(tables.surfaceCount));
    }
    for (int i = 0; i < 3; ++i) {
        const auto& kit = o.kit[std::size_t(i)];
        if (!kit) {
            continue;
        }
        const std::optional<double> perKit = tables.kitCount(kit->id);
        if (!perKit) {
            refuse(QStringLiteral("--kit L%1: nessun kit con Id %2.").arg(i + 1).arg(kit->id));
        }
        // A quantity of 0 adds no modules, so it skips the bound.
        if (kit->quantity > 0) {
            // The phase's strings and modules are counted in 16-bit fields.
            const double most = *perKit > 0 ? std::floor(32767.0 / *perKit) : 32767.0;
            if (kit->quantity > most) {
                refuse(QStringLiteral("--kit L%1 (quantità): al massimo %2 kit con Id %3 (i "
                                      "moduli della fase non possono superare 32767).")
                           .arg(i + 1)
                           .arg(most)
                           .arg(kit->id));
            }
        }
    }
}

// Builds a TableCatalogue over the database tables and runs the shared checks. A lookup that
// throws err::NoCurrentRecord means the row is absent, and any other error propagates. The lambdas
// capture by reference, so the catalogue is valid only during this call.
void checkAgainstTables(const CalcOptions& o, const data::ReferenceTables& tables) {
    auto exists = [](auto lookup) {
        try {
            lookup();
            return true;
        } catch (const RunError& e) {
            if (e.number() == err::NoCurrentRecord) {
                return false;
            }
            throw;
        }
    };
    TableCatalogue catalogue;
    catalogue.hasLocality = [&](int id) { return exists([&] { tables.locality(id); }); };
    catalogue.hasSurface = [&](int id) { return exists([&] { tables.surface(id); }); };
    if (o.superficie) {
        catalogue.surfaceCount = int(tables.surfaces().size());
    }
    // The row is fetched once and read into the optional; kitCount then derives its figure.
    catalogue.kitCount = [&](int id) -> std::optional<double> {
        std::optional<data::ReferenceRow> row;
        if (!exists([&] { row = tables.kit(id); })) {
            return std::nullopt;
        }
        return kitCount(*row);
    };
    checkAgainstTables(o, catalogue);
}

// The larger of Nstringe and NmoduliTot, each parsed with num::parseNumber; for example, 2 strings
// and 12 modules give 12.
double kitCount(const data::ReferenceRow& row) {
    return std::max(num::parseNumber(row[QStringLiteral("Nstringe")]),
                    num::parseNumber(row[QStringLiteral("NmoduliTot")]));
}

// The locality is taken from list entry 0, not the current selection. Tilt and azimuth are the
// texts the fields hold now, and the surfaces are every entry of the list in order.
FreshWindow freshWindow(const ui::frmUno::Controls& w) {
    FreshWindow f;
    f.localityId = w.cboCitta->itemData(0).toInt();
    f.localityName = w.cboCitta->itemText(0);
    f.txtTilt = w.txtTilt->text();
    f.txtAzimut = w.txtAzimut->text();
    for (int i = 0; i < w.cboAlbedo->count(); ++i) {
        f.surfaces << w.cboAlbedo->itemText(i);
    }
    return f;
}

// Each option that was left out falls back to the fresh window, and the surface falls back to
// position 1, the first entry of the list.
OptionProject optionProject(const CalcOptions& o, const FreshWindow& w) {
    OptionProject p;
    p.idLuogo = std::int16_t(o.localita.value_or(w.localityId));
    p.luogo = w.localityName;
    p.idAlbedo = std::int16_t(o.superficie.value_or(1));
    // The saved coefficient of a project is the reflectance its surface type put in txtalbedo.
    p.descAlbedo = w.surfaces.value(p.idAlbedo - 1);
    p.coeffAlbedo = float(num::leadingNumber(p.descAlbedo));
    p.tilt = o.tilt.value_or(std::int16_t(num::leadingNumber(w.txtTilt)));
    p.azimut = o.azimut.value_or(std::int16_t(num::leadingNumber(w.txtAzimut)));
    // A phase with no --kit takes a default KitOption, which has Id 1 and quantity 1.
    const KitOption none;
    for (std::size_t i = 0; i < 3; ++i) {
        p.kitId[i] = std::int16_t(o.kit[i].value_or(none).id);
        p.kitCount[i] = o.kit[i].value_or(none).quantity;
    }
    // Customer figures that were not given become 0; restoreEmptyCustomerFields later blanks their
    // fields again.
    p.ptzaImp = o.potenzaImpegnata.value_or(0.0f);
    p.consumo = o.consumo.value_or(0);
    p.area = o.area.value_or(0);
    p.linea = o.linea.value_or(QString());
    p.utente = o.utente.value_or(QString());
    p.note = o.note.value_or(QString());
    p.batteria = o.batteria.value_or(0);
    return p;
}

// The lookup is made only for a given, nonzero Id, so 0 or no --batteria always passes.
void checkBattery(const CalcOptions& o, const std::function<bool(int)>& hasBattery) {
    if (o.batteria && *o.batteria != 0 && !hasBattery(*o.batteria)) {
        refuse(QStringLiteral("--batteria: nessuna batteria con Id %1 nell'archivio Batterie.")
                   .arg(*o.batteria));
    }
}

void checkBattery(const CalcOptions& o, QSqlDatabase& db) {
    checkBattery(o, [&db](int id) { return data::findBattery(db, id).has_value(); });
}

// The option project is built from the widgets before the current project is emptied, and every
// field set below is assigned after emptyCurrentProject.
void loadCurrentProject(const CalcOptions& o, const ui::frmUno::Controls& w) {
    using namespace glb;
    const OptionProject p = optionProject(o, freshWindow(w));
    emptyCurrentProject();
    gIDLuogo = p.idLuogo;
    gLuogo = p.luogo;
    gIDalbedo = p.idAlbedo;
    gCoeffAlbedo = p.coeffAlbedo;
    gDescAlbedo = p.descAlbedo;
    gTilt = p.tilt;
    gAzimut = p.azimut;
    gIDKitL1 = p.kitId[0];
    gQtaL1 = p.kitCount[0];
    gIDKitL2 = p.kitId[1];
    gQtaL2 = p.kitCount[1];
    gIDKitL3 = p.kitId[2];
    gQtaL3 = p.kitCount[2];
    gPtzaImp = p.ptzaImp;
    gConsumo = p.consumo;
    gAreaDisp = p.area;
    gLineaMT = p.linea;
    gUtente = p.utente;
    gNote = p.note;
    gIDBatteria = p.batteria;
}

// Only the figures whose option was absent are cleared, so "--consumo 0" keeps its "0" while a
// missing --consumo leaves the field empty.
void restoreEmptyCustomerFields(const CalcOptions& o, calc::ResumedFields& fields) {
    if (!o.potenzaImpegnata) {
        fields.txtPtzaImp.clear();
    }
    if (!o.consumo) {
        fields.txtConsumo.clear();
    }
    if (!o.area) {
        fields.txtArea.clear();
    }
}

// Presets every figure to "0" and applies the shared rule, then writes only the cleared ones to
// the widgets, so a given figure keeps the text the resume put there.
void restoreEmptyCustomerFields(const CalcOptions& o, const ui::frmUno::Controls& w) {
    calc::ResumedFields fields;
    fields.txtPtzaImp = fields.txtConsumo = fields.txtArea = QStringLiteral("0");
    restoreEmptyCustomerFields(o, fields);
    for (const auto& [field, text] :
         {std::pair{w.txtPtzaImp, fields.txtPtzaImp}, std::pair{w.txtConsumo, fields.txtConsumo},
          std::pair{w.txtArea, fields.txtArea}}) {
        if (text.isEmpty()) {
            field->setText(text);
        }
    }
}

}  // namespace solvan::tools
