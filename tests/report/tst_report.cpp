// The offer document: the Italian number format, and a fixture offer written to PDF and read
// back with poppler's tools (text, page count, fonts, size).
#include "offerfixture.h"
#include "report/offerreport.h"
#include "selfconsumption/calc/designestimate.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace solvan;
using namespace solvan::report;

namespace {

// Output of a poppler tool on `pdf`; empty when it did not run.
QString run(const QString& tool, const QStringList& args) {
    // Builds offers from fixture::rossiMario and from variants of it: no kits, long notes, a logo,
    // a battery. It writes each one with writeOfferPdf into the QTemporaryDir held by the test
    // object and reads the PDFs back with poppler's command-line tools. The helpers in the unnamed
    // namespace run those tools through QProcess and turn their output into text, a page count or
    // the page that holds a phrase. The slots that read a PDF back skip after writing it when the
    // tools are not on PATH. Here each tool gets 30 s, and a timeout or a non-zero exit gives an
    // empty string, so the later checks fail instead of hanging.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page text with every run of blanks and line breaks made one space.
QString pdfText(const QString& pdf) {
    // simplified() collapses the layout's line breaks and spacing, so a phrase split across lines
    // in the PDF still matches a single-spaced expected string.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
        .simplified();
}

// The page (from 1) whose text holds `what`, 0 when none does.
int pageWith(const QString& pdf, int pages, const QString& what) {
    for (int p = 1; p <= pages; ++p) {
        // Setting -f and -l both to p extracts page p alone: one process per page, stopping at the
        // first page that holds the text.
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                  QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                  QString::number(p), pdf, QStringLiteral("-")})
                                 .simplified();
        if (text.contains(what)) {
            return p;
        }
    }
    return 0;
}

int pdfPages(const QString& pdf) {
    // Gives -1 when pdfinfo failed or printed no Pages line, which then fails the range checks.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// To look at the pages: SOLVAN_KEEP_REPORT=/some/folder tst_report copies every PDF there.
void keep(const QString& pdf) {
    const QString folder = qEnvironmentVariable("SOLVAN_KEEP_REPORT");
    if (!folder.isEmpty()) {
        const QString copy = QDir(folder).filePath(QFileInfo(pdf).fileName());
        // QFile::copy does not overwrite an existing file, so an older copy is removed first.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
}

bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty();
}

}  // namespace

class tst_Report : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatNumber_data();
    void formatNumber();
    void figuresFromTheDesign();
    void fixtureOffer();
    void offerWithoutEnergy();
    void longNotesRunOntoTheNextPage();
    void logoInTheHeader();
    void unwritablePathLeavesNothing();
    void selfConsumptionPage();

private:
    // Lives as long as the test object: every slot writes into this one folder, which is deleted
    // at the end of the run.
    QTemporaryDir dir_;
};

void tst_Report::formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // A dot groups thousands and a comma marks decimals in every row.
    QTest::newRow("thousands and cents") << 1234.56 << 2 << QStringLiteral("1.234,56");
    QTest::newRow("energy, one decimal") << 3096.5 << 1 << QStringLiteral("3.096,5");
    QTest::newRow("millions, no decimals") << 1234567.0 << 0 << QStringLiteral("1.234.567");
    QTest::newRow("negative, rounded half up") << -12345.678 << 2 << QStringLiteral("-12.345,68");
    QTest::newRow("below one thousand") << 632.0 << 2 << QStringLiteral("632,00");
    QTest::newRow("fraction") << 0.0734 << 4 << QStringLiteral("0,0734");
    // -0.001 rounds to zero at 2 decimals and must print without a minus sign.
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << QStringLiteral("0,00");
}

void tst_Report::formatNumber() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(report::formatNumber(value, decimals), text);
    // formatEuro must give the same digits followed by a space and the euro sign.
    QCOMPARE(report::formatEuro(value, decimals), text + QStringLiteral(" €"));
}

void tst_Report::fixtureOffer() {
    const OfferData offer = fixture::rossiMario();
    // The fixture's design must produce a financial analysis, because the checks on r below
    // dereference it.
    QVERIFY(offer.finanza);
    // The later check that the folder holds only this file relies on slot order: slots run in
    // declaration order, and no earlier slot writes into dir_.
    const QString pdf = dir_.filePath(QStringLiteral("offerta-42.pdf"));
    QString error;
    QVERIFY2(writeOfferPdf(offer, pdf, &error), qPrintable(error));
    keep(pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
    // 1024 · 1024 bytes is the ceiling for an offer without a logo.
    QVERIFY2(QFileInfo(pdf).size() <= 1024 * 1024, "over 1 MB without a logo");
    // Nothing left behind by the temporary file.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("offerta-42.pdf")});

    if (!havePoppler()) {
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are needed to read the PDF back");
    }
    const int pages = pdfPages(pdf);
    // Between 3 and 8 pages; the count is also used to check the footer and the header below.
    QVERIFY2(pages >= 3 && pages <= 8, qPrintable(QString::number(pages)));

    const QString text = pdfText(pdf);
    const finance::Result& r = offer.finanza->risultato;
    const QStringList expected{
        QStringLiteral("ROSSI MARIO"),
        QStringLiteral("Roma (RM)"),
        report::formatNumber(offer.energiaAnnua, 1) + QStringLiteral(" kWh"),
        QStringLiteral("35.844,00 €"),
        QStringLiteral("36.744,00 €"),
        QStringLiteral("scelto per l'offerta"),
        report::formatEuro(r.van),
        report::formatEuro(r.investimento),
        QStringLiteral("Offerta n. 42 del 12/12/2026"),
        QStringLiteral("pagina 1 di %1").arg(pages),
        QStringLiteral("pagina %1 di %1").arg(pages),
        QStringLiteral("Sole Nostro Impianti S.r.l."),
        QStringLiteral("P. IVA 01234567890"),
        // The broken limit in words, the note on rates, the place for signatures.
        QStringLiteral("superiore al consumo dell'utente"),
        QStringLiteral("Aliquote, prezzi dell'energia e incentivi sono indicativi: verificarli "
                       "con le regole in vigore."),
        QStringLiteral("Firma del cliente"),
        QStringLiteral("Firma dell'installatore"),
        QStringLiteral("Albedo: UNI 8477-1."),
    };
    for (const QString& s : expected) {
        QVERIFY2(text.contains(s), qPrintable(QStringLiteral("not in the PDF text: ") + s));
    }
    // The header is on every page.
    QCOMPARE(text.count(QStringLiteral("Sole Nostro Impianti S.r.l.")), pages);
    // The last year of the flows is in the table.
    QVERIFY(text.contains(report::formatNumber(r.flussi.back().cumulato, 2)));

    // Every font is embedded (pdffonts: the "emb" column reads "yes").
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines and then one line per font, so at least one font must be
    // listed.
    QVERIFY(fonts.size() > 2);
    for (const QString& line : fonts.mid(2)) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // Any column reading "yes" passes, together with at least 5 columns; each font must also
        // be a DejaVu face.
        QVERIFY2(cols.size() >= 5 && cols.contains(QStringLiteral("yes")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("DejaVu")), qPrintable(line));
    }
}

void tst_Report::figuresFromTheDesign() {
    const OfferData o = fixture::rossiMario();
    // Phases and totals from the plant state.
    QCOMPARE(o.fasi[0].kit, QStringLiteral("KIT 3 kWp policristallino 14x215"));
    QCOMPARE(o.fasi[2].moduli, 14);
    QCOMPARE(o.fasi[1].potenza, 3010.0);
    // Three phases of 14 modules give 42; three kits of 3010 W give 9030 W, so 9.03 kWp, compared
    // as float.
    QCOMPARE(o.moduliTotali, 42);
    QCOMPARE(float(o.potenzaTotale), 9.03f);
    QVERIFY(o.energiaAnnua > 0);
    // The module length is the first four characters of its size, in mm: 1580 -> 1.58 m.
    QVERIFY(o.spaziatura.L && qFuzzyCompare(*o.spaziatura.L, 1.58));
    QVERIFY(o.spaziatura.D && *o.spaziatura.D > *o.spaziatura.L);
    // Each roof type gets its own structures: 26544 + 5700 + 3600 | 4500.
    QCOMPARE(o.composizione.totale.struttureFalda, 3600.0);
    QCOMPARE(o.composizione.totale.struttureTerrazzo, 4500.0);
    QCOMPARE(o.composizione.totaleFalda.value_or(0), 35844.0);
    QCOMPARE(o.composizione.totaleTerrazzo.value_or(0), 36744.0);
    // Each phase keeps its kit's own terrace price, 12800.
    QCOMPARE(o.composizione.fasi[0].kitTerrazzo, 12800.0);
    // All five limits, only the consumption broken, with the window's message.
    QCOMPARE(int(o.verifiche.size()), 5);
    // Limits 0 to 3 must hold. Limit 4, consumption, is broken because the fixture's 4500 kWh is
    // below the plant's yearly energy.
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(!o.verifiche[i].superato, qPrintable(o.verifiche[i].nome));
    }
    QVERIFY(o.verifiche[4].superato);
    const calc::DesignInput in = fixture::design();
    // The message must be recomputeDesign's warning for the same input, unchanged.
    QCOMPARE(o.verifiche[4].messaggio, *calc::recomputeDesign(in).warning);
    // The analysis prices the chosen roof: (35844 + 0) · 1.10.
    QVERIFY(o.finanza);
    QCOMPARE(o.composizione.scelto, finance::Tetto::Falda);
    QVERIFY(qFuzzyCompare(o.finanza->risultato.investimento, 39428.4));
}

void tst_Report::offerWithoutEnergy() {
    // "Nessun kit" on every phase: the first entry of the kit list, all zeros.
    calc::KitRow none;
    none.nomeKit = QStringLiteral("Nessun kit");
    for (QString* column :
         {&none.PotenzaKit, &none.AreaI, &none.Nstringe, &none.NmoduliStringa, &none.NmoduliTot,
          &none.StringaTensione, &none.PrezzoInverter, &none.PrezzoStruTerrazzo,
          &none.PrezzoStruFalda, &none.PrezzoTerrazzo, &none.PrezzoFalda}) {
        *column = QStringLiteral("0");
    }
    calc::DesignInput in = fixture::design();
    for (calc::KitChoice& k : in.kits) {
        // listPosition 0 selects that all-zero entry on every phase.
        k.listPosition = 0;
        k.kit = none;
    }
    const OfferData offer = fixture::rossiMario(in);
    // With no kit there is no analysis: finanza is empty, a message explains why, and no limits
    // are listed. The PDF must still be written.
    QVERIFY(!offer.finanza);
    QVERIFY(!offer.finanzaMessaggio.isEmpty());
    QVERIFY(offer.verifiche.empty());
    const QString pdf = dir_.filePath(QStringLiteral("vuota.pdf"));
    QString error;
    QVERIFY2(writeOfferPdf(offer, pdf, &error), qPrintable(error));
    keep(pdf);
    if (!havePoppler()) {
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    }
    const QString text = pdfText(pdf);
    // The message is simplified because pdfText collapses whitespace.
    QVERIFY2(text.contains(offer.finanzaMessaggio.simplified()),
             qPrintable(offer.finanzaMessaggio));
    QVERIFY(text.contains(QStringLiteral("nessun kit")));
    QVERIFY(text.contains(QStringLiteral("Firma del cliente")));
}

void tst_Report::longNotesRunOntoTheNextPage() {
    OfferData offer = fixture::rossiMario();
    QStringList lines;
    // 150 lines exceed one page, so the notes must cross a page break.
    for (int i = 1; i <= 150; ++i) {
        lines << QStringLiteral("riga %1 delle note del cliente").arg(i);
    }
    offer.note = lines.join(QLatin1Char('\n'));
    const QString pdf = dir_.filePath(QStringLiteral("note-lunghe.pdf"));
    QString error;
    QVERIFY2(writeOfferPdf(offer, pdf, &error), qPrintable(error));
    keep(pdf);
    if (!havePoppler()) {
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    }
    // 150 lines do not fit on the first page: none is lost beyond the page's foot, and the
    // sections after them still follow.
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("riga 1 delle note")));
    QVERIFY(text.contains(QStringLiteral("riga 150 delle note")));
    // The last note line must come before the next section's title in the extracted text.
    QVERIFY(text.indexOf(QStringLiteral("riga 150 delle note")) <
            text.indexOf(QStringLiteral("Irraggiamento e producibilità")));
    const int pages = pdfPages(pdf);
    // The footer's last page number must match pdfinfo's count once the extra page is added.
    QVERIFY(text.contains(QStringLiteral("pagina %1 di %1").arg(pages)));
}

void tst_Report::logoInTheHeader() {
    // A 240 × 80 image of one colour, saved as PNG because of the file extension.
    QImage logo(240, 80, QImage::Format_RGB32);
    logo.fill(QColor(0x1a, 0x4f, 0x9c));
    const QString logoPath = dir_.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(logoPath));
    OfferData offer = fixture::rossiMario();
    offer.azienda.logo = logoPath;
    const QString pdf = dir_.filePath(QStringLiteral("con-logo.pdf"));
    QString error;
    QVERIFY2(writeOfferPdf(offer, pdf, &error), qPrintable(error));
    keep(pdf);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) {
        QSKIP("pdfimages (poppler-utils) is needed to list the images of the PDF");
    }
    // One image drawn per page (the list has two heading lines).
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two heading lines and then one line per image drawn, so the count
    // must equal the pages: the logo on each page.
    QCOMPARE(images.size() - 2, pdfPages(pdf));
}

void tst_Report::unwritablePathLeavesNothing() {
    // The folder manca does not exist inside dir_, so the write must fail.
    const QString pdf = dir_.filePath(QStringLiteral("manca/offerta.pdf"));
    QString error;
    QVERIFY(!writeOfferPdf(fixture::rossiMario(), pdf, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Impossibile scrivere il report")), qPrintable(error));
    // No file, partial or whole, may remain at the target path.
    QVERIFY(!QFileInfo::exists(pdf));
}

// The page on self-consumption: the estimate without and with the battery, the cautious
// figure, the battery's lines in the analysis; without consumption, why there is none.
void tst_Report::selfConsumptionPage() {
    const calc::DesignInput in = fixture::design();
    const calc::DesignResult r = calc::recomputeDesign(in);
    OfferData offer = fixture::rossiMario(in);
    // The estimate includes a battery, so conBatteria must be set and the financial result must
    // carry the battery's lines.
    offer.autoconsumo = selfconsumption::stimaAutoconsumo(selfconsumption::ingressoDelProgetto(
        in, r, offer.longitudine, selfconsumption::Batteria{10, 5, 0.9}, 2026));
    offer.batteria = QStringLiteral("Batteria litio 10 kWh");
    // The expected "5.940,00 €" below equals 5400 · 1.10, the same 1.10 factor used for the
    // investment in figuresFromTheDesign.
    fillFinance(offer, r.state, finance::Parameters{}, offer.consumo, {}, 5400);
    QVERIFY(offer.autoconsumo.conBatteria);
    QVERIFY(offer.finanza && offer.finanza->risultato.batteria);
    QVERIFY(offer.finanza->risultato.autoconsumoStimato);

    const QString pdf = dir_.filePath(QStringLiteral("offerta-batteria.pdf"));
    QString error;
    QVERIFY2(writeOfferPdf(offer, pdf, &error), qPrintable(error));
    keep(pdf);
    if (!havePoppler()) {
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are needed to read the PDF back");
    }
    // A title stays on the page of what it introduces: the chart, the signature boxes.
    const int pages = pdfPages(pdf);
    // pageWith gives 0 for an absent phrase; this check keeps two missing phrases from passing as
    // the same page.
    QVERIFY(pageWith(pdf, pages, QStringLiteral("Autoconsumo stimato")) > 0);
    QCOMPARE(pageWith(pdf, pages, QStringLiteral("Autoconsumo stimato")),
             pageWith(pdf, pages, QStringLiteral("kWh al mese")));
    QCOMPARE(pageWith(pdf, pages, QStringLiteral("Accettazione")),
             pageWith(pdf, pages, QStringLiteral("Firma del cliente")));
    const QString text = pdfText(pdf);
    const selfconsumption::Stima& s = offer.autoconsumo;
    // Turns a fraction into a whole percentage with no decimals, followed by " %".
    auto pc = [](double v) { return report::formatNumber(v * 100, 0) + QStringLiteral(" %"); };
    const QStringList expected{
        QStringLiteral("Autoconsumo stimato"),
        QStringLiteral("Senza batteria ") + pc(s.senza.scr) + QLatin1Char(' ') + pc(s.senza.ssr) +
            QLatin1Char(' ') + pc(s.prudente.ssrSenza),
        QStringLiteral("Con Batteria litio 10 kWh ") + pc(s.conBatteria->scr) + QLatin1Char(' ') +
            pc(s.conBatteria->ssr) + QLatin1Char(' ') + pc(*s.prudente.ssrConBatteria),
        QStringLiteral("kWh al mese"),
        QStringLiteral("Quota autoconsumata: ") +
            pc((s.conBatteria->anno.autoconsumata - s.conBatteria->anno.perdite) /
               s.conBatteria->anno.produzione) +
            QStringLiteral(" (stimata)"),
        QStringLiteral("Batteria (IVA inclusa): 5.940,00 €"),
        QStringLiteral("Rientro della sola batteria"),
    };
    for (const QString& e : expected) {
        QVERIFY2(text.contains(e), qPrintable(QStringLiteral("not in the PDF text: ") + e));
    }

    // The same offer with an estimate made without consumption and without a battery: disponibile
    // must be false, and the PDF must say why.
    OfferData none = offer;
    calc::DesignInput noConsumption = in;
    noConsumption.txtConsumo.clear();
    none.autoconsumo = selfconsumption::stimaAutoconsumo(selfconsumption::ingressoDelProgetto(
        noConsumption, r, offer.longitudine, std::nullopt, 2026));
    QVERIFY(!none.autoconsumo.disponibile);
    // Writes over the earlier PDF at the same path.
    QVERIFY2(writeOfferPdf(none, pdf, &error), qPrintable(error));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Manca il consumo annuo del cliente")));
}

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
