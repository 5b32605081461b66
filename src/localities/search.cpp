#include "search.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace solvan::localities {

namespace {

// Separates the names in the index buffer; folding never produces it (a control character).
constexpr char16_t kSeparator = u'\x1F';

// Appends the folded form of one character (and of a following low surrogate, if any).
void foldInto(QString& out, QStringView text, qsizetype& i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
        // The common case, without any table lookup.
        out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
        return;
    }
    switch (c) {
        case u'ß':
        case u'ẞ':
            out.append(QLatin1StringView("ss"));
            return;
        case u'æ':
        case u'Æ':
            out.append(QLatin1StringView("ae"));
            return;
        case u'œ':
        case u'Œ':
            out.append(QLatin1StringView("oe"));
            return;
        case u'ø':
        case u'Ø':
            out.append(u'o');
            return;
        case u'đ':
        case u'Đ':
            out.append(u'd');
            return;
        case u'ł':
        case u'Ł':
            out.append(u'l');
            return;
        case u'’':
        case u'‘':
            out.append(u'\'');
            return;
        default:
            break;
    }
    QString one(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < text.size()) {
        one.append(text[++i]);
    }
    const QString decomposed = one.toCaseFolded().normalized(QString::NormalizationForm_D);
    for (QChar d : decomposed) {
        const QChar::Category cat = d.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
            cat != QChar::Mark_Enclosing && d.unicode() != kSeparator) {
            out.append(d);
        }
    }
}

}  // namespace

QString foldForSearch(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        foldInto(out, text, i);
    }
    return out;
}

NameIndex::NameIndex(const QStringList& names) {
    starts_.reserve(names.size());
    folded_.reserve(names.size() * 24);
    for (const QString& name : names) {
        starts_.push_back(folded_.size());
        for (qsizetype i = 0; i < name.size(); ++i) {
            foldInto(folded_, name, i);
        }
        folded_.append(QChar(kSeparator));
    }
}

std::vector<int> NameIndex::find(QStringView fragment) const {
    std::vector<int> hits;
    const QString needle = foldForSearch(fragment);
    if (needle.isEmpty()) {
        hits.resize(starts_.size());
        std::iota(hits.begin(), hits.end(), 0);
        return hits;
    }
    // What the designer types is most often the start of the name ("roma" for Roma, not
    // Campagnano di Roma), less often the start of one of its words: those come first.
    enum Rank { kName, kWord, kInside };
    std::array<std::vector<int>, 3> ranked;
    const QStringView all(folded_);
    qsizetype from = 0;
    for (;;) {
        qsizetype at = all.indexOf(needle, from);
        if (at < 0) {
            break;
        }
        // The name that holds the match; the needle holds no separator, so it lies within it.
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), at);
        const auto name = int(it - starts_.begin()) - 1;
        const qsizetype start = starts_[std::size_t(name)];
        const qsizetype end = it == starts_.end() ? folded_.size() : *it;
        Rank rank = at == start ? kName : kInside;
        for (; rank == kInside && at >= 0 && at + needle.size() < end;
             at = all.indexOf(needle, at + 1)) {
            if (!all[at - 1].isLetterOrNumber()) {
                rank = kWord;
            }
        }
        ranked[std::size_t(rank)].push_back(name);
        from = end;  // one hit per name
    }
    hits = std::move(ranked[kName]);
    hits.insert(hits.end(), ranked[kWord].begin(), ranked[kWord].end());
    hits.insert(hits.end(), ranked[kInside].begin(), ranked[kInside].end());
    return hits;
}

int italianCompare(QStringView a, QStringView b) {
    const int folded = QStringView(foldForSearch(a)).compare(QStringView(foldForSearch(b)));
    if (folded != 0) {
        return folded;
    }
    // Same letters: lower case before upper case, then the plain letter before the accented
    // one, then the exact text, so that the order is total.
    const int lower = a.toString().toLower().compare(b.toString().toLower());
    return lower != 0 ? lower : -a.compare(b);
}

std::vector<int> italianOrder(const QStringList& names) {
    std::vector<QString> keys;
    keys.reserve(names.size());
    for (const QString& n : names) {
        keys.push_back(foldForSearch(n));
    }
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int c = QStringView(keys[x]).compare(QStringView(keys[y]));
        return c != 0 ? c < 0 : italianCompare(names[x], names[y]) < 0;
    });
    return order;
}

}  // namespace solvan::localities
