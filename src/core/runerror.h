// The program's failure type: a run-time error number with its Italian description.
//
// Every fault the user can meet (a text that is not a number, an arithmetic fault at the
// edge of the solar model, a database that cannot be opened) travels as a RunError up to
// the handler that reports it through the common error report. The numbers are those of
// the classic desktop run time the program grew up with, so that the messages keep their
// meaning for the people who read them ("errore n. 13" is a typing error, and so on).
#pragma once

#include <QString>

#include <exception>

namespace solvan {

namespace err {
inline constexpr int InvalidCall = 5;  // invalid procedure call or argument
inline constexpr int Overflow = 6;     // number out of the range of its type
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;  // a text that is not a number
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int NoCurrentRecord = 3021;   // a lookup found no row
inline constexpr int CouldNotFindFile = 3024;  // database file missing
inline constexpr int FileInUse = 3045;         // database held by another program
inline constexpr int ItemNotFound = 3265;      // a column missing from a row
inline constexpr int UnrecognizedDatabase = 3343;
inline constexpr int DatabaseFailure = 3146;  // any other failure of the database engine
// Expected situations around the archive: each is reported with one plain sentence that says
// what happened and what to do, never as a program fault.
inline constexpr int DiskFull = 61;                // no room left on the disk
inline constexpr int WriteProtected = 3027;        // read-only file or medium
inline constexpr int WrongKey = 3031;              // the key does not belong to this archive
inline constexpr int DamagedDatabase = 3049;       // the file is damaged or not a database
inline constexpr int DamagedReferenceData = 3050;  // a reference row fails its checks
inline constexpr int DamagedProject = 3051;        // a saved project's row fails its checks

// Is `number` one of the expected situations above (in use, missing file included)?
bool isExpectedSituation(int number);
}  // namespace err

class RunError : public std::exception {
public:
    // An empty description takes the standard description of the number.
    explicit RunError(int number, QString description = {});
    // `details`: the engine's own text (in English), kept for the message's details.
    RunError(int number, QString description, QString details);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& details() const noexcept { return details_; }
    const char* what() const noexcept override { return what_.constData(); }

    // Standard Italian description of an error number ("Tipo non corrispondente" for 13).
    static QString standardDescription(int number);

private:
    int number_;
    QString description_;
    QString details_;
    QByteArray what_;
};

}  // namespace solvan
