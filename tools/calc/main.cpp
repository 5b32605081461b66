// solvan-calc: sizes a design without a screen, for batch work and automation.
//
// It runs the sizing window itself, offscreen: the window is loaded as it is for the designer
// (lists filled, first entries selected), then the design given by the options is resumed
// exactly as a saved project holding those values would be, and the window's texts are
// printed. There is no second implementation of any rule.
//
// With --passi, a script of the designer's actions (sizing/designsteps.h) is then replayed on
// the window, so that any sequence of edits can be checked from outside.
//
// With --batch, many designs come on standard input, one JSON object a line (tools/calc/batch.h):
// each is computed by the same calculations from texts made by the same rules as the window's,
// without the window, and printed as --json prints it.
//
// It reads the database and never writes it, with one exception: a user who has neither settings
// nor database yet gets them made first, as the program's own first start makes them
// (data/installation.h), with a note on standard error.
//
// Exit status: 0 done; 2 bad options, a bad line of the script or no database; 3 the window
// reported a failure (the message is on standard error, the figures printed are those the
// window shows).
#include "core/numbers.h"
#include "core/regsettings.h"
#include "data/batteries.h"
#include "data/database.h"
#include "data/installation.h"
#include "data/integrity.h"
#include "data/projects.h"
#include "data/referencebuild.h"
#include "data/referencetables.h"
#include "detail/frmlistino.h"
#include "finance/frmfinanza.h"
#include "report/offerpreview.h"
#include "report/offerreport.h"
#include "selfconsumption/calc/designestimate.h"
#include "shell/appinfo.h"
#include "shell/messages.h"
#include "shell/sharedstate.h"
#include "sizing/calc/yieldmap.h"
#include "sizing/designsteps.h"
#include "sizing/frmuno.h"
#include "tools/calc/batch.h"
#include "tools/calc/calcoptions.h"
#include "tools/calc/calcoutput.h"
#include "tools/calc/financeoutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

using namespace solvan;

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "solvan-calc: %s\n", qUtf8Printable(message));
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The window is never shown: it runs on the offscreen platform whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session (no runtime folder on a machine without a desktop) are not
    // the tool's business: standard error carries only what the user must read.
    static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& m) {
        // Nor are those of the offscreen platform about window hints (the detail is shown and
        // hidden when a script opens it).
        if (type == QtWarningMsg && (m.startsWith(QLatin1String("QStandardPaths:")) ||
                                     m.contains(QLatin1String("propagateSizeHints")))) {
            return;
        }
        qtDefault(type, context, m);
    });
    QApplication app(argc, argv);
    // The window and the database go before the application object, whatever the way out.
    struct Release {
        ~Release() {
            ui::frmListino::unload();
            ui::frmUno::unload();
            glb::gDb.reset();
        }
    } release;
    QApplication::setOrganizationName(app::company());
    QApplication::setApplicationName(app::title());

    bool reported = false;
    ui::setMessageHandler([&reported](const ui::MessageRequest& m) {
        reported = true;
        std::fprintf(stderr, "%s\n", qUtf8Printable(m.text));
        return m.buttons == ui::MsgButtons::YesNo ? ui::MsgResult::No : ui::MsgResult::Ok;
    });

    tools::CalcOptions options;
    try {
        options = tools::parseCalcOptions(QApplication::arguments());
    } catch (const RunError& e) {
        return fail(e.description());
    }
    if (options.help) {
        std::fputs(qUtf8Printable(tools::calcUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("solvan-calc %s\n", qUtf8Printable(app::fullVersion()));
        return 0;
    }

    // The database and the key, as start-up reads them, unless the options give them.
    CRegSettings settings;
    settings.setAppName(app::title());
    settings.setCompany(app::company());
    settings.setAppVersion(app::settingsVersion());
    const QString section = QLatin1String(CRegSettings::kSectionDataBase);
    QString path = options.db;
    if (path.isEmpty()) {
        // A user who never started the program: the installation is made as start-up makes it.
        try {
            if (const auto created = data::createMissingInstallation(settings)) {
                std::fprintf(stderr,
                             "solvan-calc: primo avvio, creati il database %s e le impostazioni "
                             "%s.\n",
                             qUtf8Printable(QDir::toNativeSeparators(created->database)),
                             qUtf8Printable(QDir::toNativeSeparators(created->settings)));
                if (!created->backup.isEmpty()) {
                    std::fprintf(stderr,
                                 "solvan-calc: il file che si trovava in quella posizione è "
                                 "conservato nella copia %s.\n",
                                 qUtf8Printable(QDir::toNativeSeparators(created->backup)));
                }
            }
        } catch (const RunError& e) {
            return fail(e.description());
        }
        path = settings.databasePath();
        if (path.isEmpty() || path == QLatin1String("0")) {
            return fail(QStringLiteral("nessun database configurato: eseguire solvan-setup oppure "
                                       "indicare --db FILE."));
        }
    }
    try {
        if (options.key) {
            glb::gKeyPublic = *options.key;
        } else {
            try {
                glb::gKeyPublic = data::parseKey(
                    settings.GetSetting(section, QLatin1String(CRegSettings::kKeyPublic)));
            } catch (const RunError& e) {
                throw RunError(err::WrongKey, QString(), e.description());
            }
        }
        // Reading only: the file is never written, several copies may read it at once, and
        // the program holding it refuses this one at once.
        glb::gDb = data::Database::openReadOnly(path);
        data::verifyArchive(glb::gDb->sql(), glb::gKeyPublic, false, glb::gDb->path());
        glb::loadPriceParameters();
        glb::gModoPro = glb::kModoAT;
        tools::checkAgainstTables(options,
                                  data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic));
        tools::checkBattery(options, glb::gDb->sql());
    } catch (const RunError& e) {
        return fail(e.description());
    }

    ui::frmUno* window = ui::frmUno::instance();
    if (options.batch) {
        // The designs of standard input, each as a fresh window resuming it computes it.
        std::optional<tools::BatchTables> tables;
        try {
            tables.emplace(data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic),
                           tools::freshWindow(window->controls()), glb::gParametri,
                           data::readBatteries(glb::gDb->sql()), selfconsumption::annoCorrente());
        } catch (const RunError& e) {
            return fail(e.description());
        }
        if (!tools::runBatch(stdin, stdout, *tables)) {
            return fail(QStringLiteral("--batch: impossibile scrivere i risultati."));
        }
        return 0;
    }
    if (options.progetto) {
        // As the open dialog picks it.
        std::optional<data::ProjectRecord> project;
        try {
            project = data::Projects(glb::gDb->sql()).read(*options.progetto);
        } catch (const RunError& e) {
            return fail(e.description());
        }
        if (!project) {
            return fail(QStringLiteral("--progetto: nessun progetto con id %1.").arg(*options.progetto));
        }
        glb::gIDProgetto = project->id;
        glb::gNomeProgetto = project->NomeProgetto;
        glb::setCurrentProject(*project);
        try {
            glb::gFinanza = finance::parametersFromTexts(
                data::Projects(glb::gDb->sql()).finance(project->id));
        } catch (const RunError& e) {
            return fail(QStringLiteral("--progetto: parametri finanziari non validi: ") +
                        e.description());
        }
    } else {
        tools::loadCurrentProject(options, window->controls());
    }
    // The rows the design is computed from are read, and so checked, before the window uses
    // them: a damaged row stops here, no figure is computed from it.
    try {
        const data::ReferenceTables tables(glb::gDb->sql(), glb::gKeyPublic);
        tables.locality(glb::gIDLuogo);
        tables.surface(glb::gIDalbedo);
        for (const int kit : {int(glb::gIDKitL1), int(glb::gIDKitL2), int(glb::gIDKitL3)}) {
            tables.kit(kit);
        }
    } catch (const RunError& e) {
        return fail(e.description());
    }
    glb::gModoPro = glb::kModoApri;
    window->Form_Activate();
    if (!options.progetto) {
        tools::restoreEmptyCustomerFields(options, window->controls());
    }
    if (options.passi) {
        // The designer's actions, each through the handlers a person triggers.
        QFile file;
        const bool opened = *options.passi == QLatin1String("-")
                                ? file.open(stdin, QIODevice::ReadOnly)
                                : (file.setFileName(*options.passi), file.open(QIODevice::ReadOnly));
        if (!opened) {
            return fail(QStringLiteral("--passi: impossibile leggere \"%1\" (%2).")
                            .arg(*options.passi, file.errorString()));
        }
        try {
            for (const ui::DesignStep& step : ui::parseDesignSteps(QString::fromUtf8(file.readAll()))) {
                ui::applyDesignStep(window, step);
            }
        } catch (const RunError& e) {
            return fail(QStringLiteral("--passi: ") + e.description());
        }
    }

    // The composition detail fills itself from the design just computed, as at its activation.
    ui::frmListino* detail = ui::frmListino::instance();
    detail->Form_Activate();

    // The financial analysis of the design shown: the project's parameters (or the defaults),
    // then those given on the command line.
    for (const auto& [key, value] : options.finanza) {
        finance::setParameter(glb::gFinanza, key, value);
    }
    std::optional<finance::Result> analysis;
    QString whyNone;
    try {
        analysis = finance::analyse(glb::gFinanza, ui::currentPlantFigures());
    } catch (const RunError& e) {
        whyNone = e.description();
    }

    // The offer, as the preview of the program draws it.
    if (options.report) {
        QString error;
        report::OfferData offer;
        if (!ui::reportFailures([&] { offer = ui::currentOffer(); }) ||
            !report::writeOfferPdf(offer, *options.report, &error)) {
            return fail(QStringLiteral("--report: ") +
                        (error.isEmpty() ? QStringLiteral("offerta non scritta.") : error));
        }
    }

    // Where the shown locality's figures come from.
    data::LocalitySource source;
    try {
        source = data::ReferenceTables(glb::gDb->sql(), glb::gKeyPublic)
                     .localitySource(glb::gIDCitta);
    } catch (const RunError& e) {
        return fail(e.description());
    }
    // The self-consumption estimate of the design shown, with its battery.
    const selfconsumption::Stima estimate = window->currentEstimate();
    QJsonObject extra;
    if (options.mappa) {
        // The yield map of the locality and surface shown, as the window's map computes it.
        const ui::frmUno::Controls& c = window->controls();
        std::array<float, 12> H{};
        for (int i = 0; i < 12; ++i) {
            H[i] = float(num::leadingNumber(c.lblKwh[i]->text()));
        }
        try {
            extra[QStringLiteral("mappa")] = tools::yieldMapJson(
                calc::computeYieldMap(num::leadingNumber(c.lblLatitudine->text()), H, glb::gAlbedo));
        } catch (const RunError& e) {
            return fail(QStringLiteral("--mappa: ") + e.description());
        }
    }

    const QString out =
        options.json
            ? tools::jsonReport(window->shownTexts(), detail->shownTexts(), source, analysis,
                                estimate, extra)
            : tools::readableReport(window->controls(), detail->controls(), source) +
                  tools::selfConsumptionReport(estimate) + tools::financeReport(analysis, whyNone);
    std::fputs(qUtf8Printable(out), stdout);
    return reported ? 3 : 0;
}
