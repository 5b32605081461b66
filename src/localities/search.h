// Finding a locality by typing part of its name, and the order of the locality list.
//
// Matching: a name matches a typed fragment when the folded fragment occurs anywhere in the
// folded name. Folding makes the comparison blind to case and accents, so that "aquila" finds
// "L'Aquila (AQ)", "cortina" "Cortina d'Ampezzo (BL)", and both "soci" and "soči" find
// "Savogna d'Isonzo-Sovodnje ob Soči (GO)" whether the table stores "Soči" or "Soci":
//   - lower case (full Unicode case folding);
//   - canonical decomposition with the combining marks dropped: "è" → "e", "č" → "c",
//     "š" → "s", "ü" → "u";
//   - letters that do not decompose written as their usual Latin spelling: "ß" → "ss",
//     "æ" → "ae", "œ" → "oe", "ø" → "o", "đ" → "d", "ł" → "l";
//   - the typographic apostrophe "’" as "'", so that a pasted "d’Ampezzo" still matches.
// Blanks, apostrophes and hyphens are kept: "san " is not "san" (it skips "Sanremo").
//
// Speed: the index folds every name once and keeps the folded names in one buffer, separated
// by a character folding never yields; a keystroke folds the fragment (a few characters) and
// runs one substring search over the buffer (about 160,000 characters for 7,894 comuni), so
// it costs well under a millisecond.
//
// Order: Italian dictionary order, in which case and accents do not move a name: the names
// are compared by their folded form first ("Agliè" among the "Agl…", "L'Aquila" among the
// "L…"), code point by code point, so blank < "'" < "-" < "/" < digits < letters, as in the
// Italian collation of the Unicode tables; names whose folded forms are equal are put in a
// fixed order by their exact text (lower case before upper case, the plain letter before the
// accented one). On the 7,894 comuni this is the order ICU's Italian collation (QCollator
// it_IT) gives, name for name; it is used instead of the platform's collation because it
// gives that order everywhere, with or without ICU and whatever locales are installed.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace solvan::localities {

// The folded form of a name or of a typed fragment.
QString foldForSearch(QStringView text);

// Substring search over a fixed list of names.
class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const QStringList& names);

    // Positions (0-based) of the names that contain the fragment, ignoring case and accents:
    // first those that begin with it, then those with a word that begins with it, then the
    // rest, each group in list order; every position for an empty fragment.
    [[nodiscard]] std::vector<int> find(QStringView fragment) const;
    [[nodiscard]] int size() const { return int(starts_.size()); }

private:
    QString folded_;                 // every folded name followed by kSeparator
    std::vector<qsizetype> starts_;  // where each name starts in folded_
};

// Negative, zero or positive as a sorts before, with or after b in the locality list.
int italianCompare(QStringView a, QStringView b);
inline bool italianLess(QStringView a, QStringView b) {
    return italianCompare(a, b) < 0;
}

// The positions of the names in list order (each name folded once).
std::vector<int> italianOrder(const QStringList& names);

}  // namespace solvan::localities
