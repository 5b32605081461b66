/*
 * Builds RunError values, each carrying a number, an Italian description, optional engine details
 * and a UTF-8 "number: description" text. That text is prepared once in the constructor, so what()
 * returns a pointer that lives as long as the object. When no description is given,
 * standardDescription supplies the text for the number. isExpectedSituation separates the archive
 * situations, which get one plain sentence, from program faults.
 */
#include "runerror.h"

namespace solvan {

// Members are initialised in declaration order, so description_ is settled before what_ reads it;
// for example RunError(13) gives description "Tipo non corrispondente" and what() "13: Tipo non
// corrispondente".
RunError::RunError(int number, QString description)
    : number_(number),
      description_(description.isEmpty() ? standardDescription(number) : std::move(description)),
      what_(QStringLiteral("%1: %2").arg(number).arg(description_).toUtf8()) {}

// Delegating keeps the description fallback and the what() text the same as in the two-argument
// form; the details stay out of what().
RunError::RunError(int number, QString description, QString details)
    : RunError(number, std::move(description)) {
    details_ = std::move(details);
}

// True for exactly the eight numbers listed; every other number, DatabaseFailure, NoCurrentRecord
// and unknown numbers included, counts as a program fault.
bool err::isExpectedSituation(int number) {
    switch (number) {
        case CouldNotFindFile:
        case FileInUse:
        case DiskFull:
        case WriteProtected:
        case WrongKey:
        case DamagedDatabase:
        case DamagedReferenceData:
        case DamagedProject:
            return true;
        default:
            return false;
    }
}

// Any number without its own case, zero and negative numbers included, gets the generic
// application-defined text, so the result is never empty.
QString RunError::standardDescription(int number) {
    switch (number) {
        case err::InvalidCall:
            return QStringLiteral("Chiamata di routine o argomento non validi");
        case err::Overflow:
            return QStringLiteral("Overflow");
        case err::SubscriptOutOfRange:
            return QStringLiteral("Indice non compreso nell'intervallo");
        case err::DivisionByZero:
            return QStringLiteral("Divisione per zero");
        case err::TypeMismatch:
            return QStringLiteral("Tipo non corrispondente");
        case err::FileNotFound:
            return QStringLiteral("File non trovato");
        case err::PermissionDenied:
            return QStringLiteral("Autorizzazione negata");
        case err::PathFileAccess:
            return QStringLiteral("Errore di accesso al percorso o al file");
        case err::NoCurrentRecord:
            return QStringLiteral("Nessun record corrente.");
        case err::CouldNotFindFile:
            return QStringLiteral("Impossibile trovare il file del database.");
        case err::FileInUse:
            return QStringLiteral("Impossibile utilizzare il database: file già in uso.");
        case err::ItemNotFound:
            return QStringLiteral("Elemento non trovato in questo insieme.");
        case err::UnrecognizedDatabase:
            return QStringLiteral("Formato di database non riconosciuto.");
        case err::DatabaseFailure:
            return QStringLiteral("Errore del database.");
        case err::DiskFull:
            return QStringLiteral("Il disco è pieno.");
        case err::WriteProtected:
            return QStringLiteral("Il database è in sola lettura.");
        case err::WrongKey:
            return QStringLiteral(
                "La chiave dei dati di riferimento non corrisponde a questo "
                "database (impostazione DataBase/KeyPublic).");
        case err::DamagedDatabase:
            return QStringLiteral("Il file del database è danneggiato.");
        case err::DamagedReferenceData:
            return QStringLiteral("Dati di riferimento danneggiati.");
        case err::DamagedProject:
            return QStringLiteral("Progetto salvato danneggiato.");
        default:
            return QStringLiteral("Errore definito dall'applicazione o dall'oggetto");
    }
}

}  // namespace solvan
