/*
 * Reads each description into a part type and an optional purpose, lets the rows whose article has
 * the searched key vote brand by brand, and removes the offers that contradict the winning
 * meaning. In apply the data goes from guardKey through exactRowsOf, verdictsOf and decide to
 * keepAgreeing; an empty key or an open vote returns the list unchanged. The overload with
 * readings joins at the vote, using what read worked out earlier. The word table is the only
 * shared state: it is built once and only read afterwards.
 */
#include "model/OfferSemanticGuard.h"

#include "model/KeepMarked.h"
#include "model/TextNormalization.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <vector>

namespace OfferSemanticGuard {

namespace {

// Both counts size the vote arrays, which are indexed by enumerator value, so they must equal the
// number of enumerators. A PartType added without raising the count would index past the end of
// typeVotes.
constexpr int partTypeCount = 8;
constexpr int purposeCount = 4;

// A word's place in the lists: its rank in detection order, or -1 when it is not in that kind of list.
struct WordEntry {
    int partTypeRank = -1;
    int purposeRank = -1;
};

// Part types in detection order: a valve of a fuel pump is a valve, a pump with a filter is a pump.
constexpr std::array<PartType, partTypeCount> partTypesInDetectionOrder{
    PartType::valve, PartType::pump, PartType::filter, PartType::bearing,
    PartType::mount, PartType::bolt, PartType::nut,    PartType::leafSpring,
};
// A rank is an index both here and in purposeWords, so the two must stay in the same order. When
// several purposes are named the first one here wins: "fuel oil filter" reads as oil.
constexpr std::array<Purpose, purposeCount> purposesInDetectionOrder{Purpose::air, Purpose::oil,
                                                                     Purpose::fuel, Purpose::cabin};

using WordList = std::initializer_list<const char16_t*>;

// All words of all lists in one table, so that a description costs one look-up per word. The keys view
// string literals, which live as long as the program.
const QHash<QStringView, WordEntry>& wordTable()
{
    // Initialization of a local static runs once even when threads race to it, and the table is
    // const afterwards, so descriptions can be read on several threads at a time.
    static const QHash<QStringView, WordEntry> table = [] {
        // The rows follow partTypesInDetectionOrder. Tokens are matched whole after folding, so a
        // word must be listed in lower case, with е for ё, and in each grammatical form that
        // should count: насосом is not listed and is therefore not recognized.
        const std::array<WordList, partTypeCount> partTypeWords{
            WordList{u"клапан", u"клапана", u"клапаны", u"клапанов", u"клапану", u"valve", u"valves"},
            WordList{u"насос", u"насоса", u"насосы", u"насосов", u"насосу", u"pump", u"pumps", u"тнвд"},
            WordList{u"фильтр", u"фильтра", u"фильтры", u"фильтров", u"фильтру", u"filter", u"filters"},
            WordList{u"подшипник", u"подшипника", u"подшипники", u"подшипников", u"bearing", u"bearings"},
            WordList{u"опора", u"опоры", u"опору", u"опоре", u"подушка", u"подушки", u"подушку", u"mount",
                     u"mounting"},
            WordList{u"болт", u"болта", u"болты", u"болтов", u"bolt", u"bolts"},
            WordList{u"гайка", u"гайки", u"гайку", u"гаек", u"nut", u"nuts"},
            WordList{u"рессора", u"рессоры", u"рессору", u"рессорный", u"рессорная", u"leafspring"},
        };
        const std::array<WordList, purposeCount> purposeWords{
            WordList{u"воздушный", u"воздушного", u"воздушные", u"воздуха", u"air"},
            WordList{u"масляный", u"масляного", u"масляные", u"масла", u"oil"},
            WordList{u"топливный", u"топливного", u"топливные", u"топлива", u"топливной", u"fuel", u"diesel"},
            WordList{u"салонный", u"салонного", u"салонные", u"салона", u"cabin"},
        };
        QHash<QStringView, WordEntry> words;
        // operator[] creates an entry with both ranks at -1 on first sight, so a word listed as a
        // type and as a purpose would keep both ranks.
        for (int rank = 0; rank < partTypeCount; ++rank) {
            for (const char16_t* word : partTypeWords[std::size_t(rank)])
                words[QStringView(word)].partTypeRank = rank;
        }
        for (int rank = 0; rank < purposeCount; ++rank) {
            for (const char16_t* word : purposeWords[std::size_t(rank)])
                words[QStringView(word)].purposeRank = rank;
        }
        return words;
    }();
    return table;
}

// Marks count as part of a word so that a combining accent does not split it. Of the numbers only
// decimal digits do: ² ends a word here although guardKey keeps it.
bool isWordCharacter(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

QString foldedDescription(QStringView description)
{
    // Lowering first turns Ё into ё, so a single replacement covers both cases.
    QString folded = description.toString().toLower();
    folded.replace(u'ё', u'е');
    return folded;
}

// Calls visit with every non-empty word of an already folded description.
template<typename Visit> void forEachToken(QStringView folded, Visit&& visit)
{
    // start is where the current word begins. In "oil, pump" the comma at 3 emits "oil" and moves
    // start to 4, the space at 4 finds no word and moves it to 5, and the end of the text emits
    // "pump".
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype size = folded.size();
    while (i < size) {
        char32_t codePoint = folded[i].unicode();
        qsizetype width = 1;
        // A surrogate pair is classified as the one character it encodes; a lone surrogate has no
        // letter category and so separates words.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < size && folded[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            width = 2;
        }
        if (!isWordCharacter(codePoint)) {
            if (i > start)
                visit(folded.mid(start, i - start));
            start = i + width;
        }
        i += width;
    }
    if (size > start)
        visit(folded.mid(start));
}

// Keeps the smallest rank seen for each kind, so word order does not matter: "filter for fuel
// pump" has ranks 2 and 1 and reads as pump, with purpose fuel.
std::optional<Meaning> meaningOfFolded(QStringView folded)
{
    const QHash<QStringView, WordEntry>& words = wordTable();
    int typeRank = INT_MAX;
    int purposeRank = INT_MAX;
    forEachToken(folded, [&](QStringView token) {
        const auto found = words.constFind(token);
        if (found == words.cend())
            return;
        if (found->partTypeRank >= 0)
            typeRank = std::min(typeRank, found->partTypeRank);
        if (found->purposeRank >= 0)
            purposeRank = std::min(purposeRank, found->purposeRank);
    });
    // A purpose without a part type, such as "oil" alone, is no meaning.
    if (typeRank == INT_MAX)
        return std::nullopt;
    Meaning result{partTypesInDetectionOrder[std::size_t(typeRank)], std::nullopt};
    // Other types drop the purpose, so "air mount" is just a mount and cannot later conflict over
    // its purpose.
    const bool hasPurpose = result.partType == PartType::valve || result.partType == PartType::pump ||
                            result.partType == PartType::filter;
    if (hasPurpose && purposeRank != INT_MAX)
        result.purpose = purposesInDetectionOrder[std::size_t(purposeRank)];
    return result;
}

// Characters in these ranges never join a neighbour into one user-perceived character, so the key can be
// built code unit by code unit: most articles are Latin letters and digits, some Cyrillic.
bool eachUnitIsOwnCharacter(QStringView text)
{
    // The gap from 0x0483 to 0x0489 holds the Cyrillic combining marks. Surrogates lie outside the
    // ranges too, so such texts take the slower path in guardKey.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t unit = c.unicode();
        return unit < 0x0300 || (unit >= 0x0400 && unit <= 0x0482) || (unit >= 0x048a && unit <= 0x052f);
    });
}

// Votes are indexed by enumerator value, not by detection rank. The type votes add up to
// recognized, while a type's purpose votes may add up to less, because a description without a
// purpose casts none.
struct BrandTally {
    std::array<int, partTypeCount> typeVotes{};
    std::array<std::array<int, purposeCount>, partTypeCount> purposeVotes{};
    int recognized = 0;
    int exactRows = 0;
};

// Index of the entry holding a strict majority (more than all others together), if one does.
template<std::size_t N> std::optional<std::size_t> strictMajority(const std::array<int, N>& counts)
{
    // {3, 1, 1} gives index 0, as 3 > 2; {2, 1, 1} gives nothing, as 2 is not more than 2. All
    // zeros give nothing either, and a tie for the top can never pass.
    std::size_t top = 0;
    int total = 0;
    for (std::size_t i = 0; i < N; ++i) {
        total += counts[i];
        if (counts[i] > counts[top])
            top = i;
    }
    if (counts[top] > total - counts[top])
        return top;
    return std::nullopt;
}

// Verdicts from the exact rows, given as offer indices with their meanings.
QList<BrandConsensus> verdictsOf(const QList<SupplierOffer>& offers, const std::vector<qsizetype>& exactRows,
                                 const std::vector<std::optional<Meaning>>& meanings)
{
    QHash<QString, BrandTally> tallies;
    // Suppliers list a brand's offers one after another: an offer with the same brand text as the one
    // before goes to the same tally without a lookup.
    const QString* lastBrand = nullptr;
    // Inserting into the hash may move its values, so this pointer is good only until the next
    // insertion. It is renewed by the very call that may insert.
    BrandTally* lastTally = nullptr;
    for (const qsizetype index : exactRows) {
        const QString& brand = offers[index].brand;
        if (!lastBrand || brand != *lastBrand) {
            lastTally = &tallies[TextNormalization::trimmedUpper(brand)];
            lastBrand = &brand;
        }
        BrandTally& tally = *lastTally;
        // Counted before the meaning is checked, so that rows with unrecognized descriptions still
        // weigh in the later tie-break.
        ++tally.exactRows;
        const std::optional<Meaning>& meaning = meanings[std::size_t(index)];
        if (!meaning)
            continue;
        ++tally.recognized;
        const auto type = std::size_t(meaning->partType);
        ++tally.typeVotes[type];
        if (meaning->purpose)
            ++tally.purposeVotes[type][std::size_t(*meaning->purpose)];
    }

    QList<BrandConsensus> verdicts;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        const BrandTally& tally = it.value();
        if (tally.recognized == 0)
            continue;
        // A brand split evenly, say two filters and two pumps, gives no verdict at all rather than
        // a weak one.
        const auto top = strictMajority(tally.typeVotes);
        if (!top)
            continue;
        BrandConsensus verdict;
        verdict.brand = it.key();
        verdict.meaning.partType = PartType(*top);
        // Only rows of the winning type that name a purpose vote here: of five filters with two
        // oil, one air and two silent, oil wins by 2 to 1.
        if (const auto purpose = strictMajority(tally.purposeVotes[*top]))
            verdict.meaning.purpose = Purpose(*purpose);
        verdict.votes = tally.typeVotes[*top];
        verdict.recognized = tally.recognized;
        verdict.exactRows = tally.exactRows;
        verdicts.append(verdict);
    }
    // The hash yields brands in no fixed order. Brand keys are unique, so comparing them last
    // makes the order total and the result repeatable.
    std::sort(verdicts.begin(), verdicts.end(), [](const BrandConsensus& a, const BrandConsensus& b) {
        if (a.votes != b.votes)
            return a.votes > b.votes;
        if (a.recognized != b.recognized)
            return a.recognized > b.recognized;
        if (a.exactRows != b.exactRows)
            return a.exactRows > b.exactRows;
        return TextNormalization::codePointLess(a.brand, b.brand);
    });
    return verdicts;
}

std::optional<Meaning> decide(const QList<BrandConsensus>& verdicts)
{
    if (verdicts.isEmpty())
        return std::nullopt;
    // Relies on the sorting in verdictsOf. exactRows does not break a tie between types: two
    // brands with 3 votes of 3 recognized, one for filter and one for pump, decide nothing. A
    // differing purpose is no disagreement, and the first verdict's purpose stands.
    const BrandConsensus& best = verdicts.first();
    // Brands that rank equal and name different kinds of part leave the article's kind open.
    const bool disagree =
        std::any_of(verdicts.cbegin() + 1, verdicts.cend(), [&best](const BrandConsensus& other) {
            return other.votes == best.votes && other.recognized == best.recognized &&
                   other.meaning.partType != best.meaning.partType;
        });
    if (disagree)
        return std::nullopt;
    return best.meaning;
}

// An empty meaning can belong to an exact row with an unknown description or to a row that is not
// exact; only indices tells them apart.
struct ExactRows {
    std::vector<qsizetype> indices;
    std::vector<std::optional<Meaning>> meanings; // by offer index; filled for the exact rows only
};

// searchKey must already be a guardKey result, since it is compared as it stands. An empty one
// would match offers whose own key is empty, which is why apply returns before calling this.
ExactRows exactRowsOf(const QList<SupplierOffer>& offers, QStringView searchKey)
{
    ExactRows exact;
    exact.meanings.resize(std::size_t(offers.size()));
    for (qsizetype i = 0; i < offers.size(); ++i) {
        if (guardKey(offers[i].article) != searchKey)
            continue;
        exact.indices.push_back(i);
        exact.meanings[std::size_t(i)] = meaning(offers[i].name);
    }
    return exact;
}

// Only a stated contradiction drops an offer. Against an oil filter, a plain filter stays, while
// an air filter and an oil pump go.
bool keeps(const std::optional<Meaning>& offerMeaning, const Meaning& consensusMeaning)
{
    if (!offerMeaning)
        return true;
    if (offerMeaning->partType != consensusMeaning.partType)
        return false;
    return !offerMeaning->purpose || !consensusMeaning.purpose ||
           offerMeaning->purpose == consensusMeaning.purpose;
}

// Keeps, in input order, the offers whose meaning (meaningAt(i) for offers[i]) agrees with the consensus.
template<typename MeaningAt>
void keepAgreeing(QList<SupplierOffer>& offers, const Meaning& agreed, MeaningAt meaningAt)
{
    // All offers are marked before any is removed, because meaningAt looks them up by their
    // original index.
    std::vector<bool> kept(std::size_t(offers.size()));
    bool dropsAny = false;
    for (qsizetype i = 0; i < offers.size(); ++i) {
        kept[std::size_t(i)] = keeps(meaningAt(i), agreed);
        dropsAny = dropsAny || !kept[std::size_t(i)];
    }
    // A list that loses nothing is left alone, shared with the caller's if it was.
    if (dropsAny)
        keepMarked(offers, kept);
}

} // namespace

QString text(PartType type)
{
    switch (type) {
    case PartType::filter:
        return QStringLiteral("filter");
    case PartType::pump:
        return QStringLiteral("pump");
    case PartType::valve:
        return QStringLiteral("valve");
    case PartType::bearing:
        return QStringLiteral("bearing");
    case PartType::mount:
        return QStringLiteral("mount");
    case PartType::bolt:
        return QStringLiteral("bolt");
    case PartType::nut:
        return QStringLiteral("nut");
    case PartType::leafSpring:
        return QStringLiteral("leafSpring");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString text(Purpose purpose)
{
    switch (purpose) {
    case Purpose::air:
        return QStringLiteral("air");
    case Purpose::oil:
        return QStringLiteral("oil");
    case Purpose::fuel:
        return QStringLiteral("fuel");
    case Purpose::cabin:
        return QStringLiteral("cabin");
    }
    return {};
}

size_t qHash(const Meaning& meaning, size_t seed) noexcept
{
    // Whether a purpose exists is hashed as well, since air has the value 0 and could otherwise
    // look like no purpose. The global qHash needs its qualifier because this overload hides it
    // inside the namespace.
    seed = qHashMulti(seed, int(meaning.partType), meaning.purpose.has_value());
    return meaning.purpose ? ::qHash(int(*meaning.purpose), seed) : seed;
}

QString guardKey(QStringView article)
{
    // Upper-casing comes first because it can change the length, as with ß becoming SS. "oc 90-a"
    // ends up as "OC90A".
    QString upper = article.toString().toUpper();
    if (eachUnitIsOwnCharacter(upper)) {
        upper.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
        return upper;
    }
    QString key;
    key.reserve(upper.size());
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(upper).mid(start, end - start);
        start = end;
        if (cluster.isEmpty())
            continue;
        // The base alone decides for the whole cluster: A with a combining acute is kept with its
        // accent, whereas testing unit by unit would lose the mark and make the key equal to that
        // of a plain A.
        char32_t base = cluster[0].unicode();
        if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
            base = QChar::surrogateToUcs4(cluster[0], cluster[1]);
        if (QChar::isLetterOrNumber(base))
            key.append(cluster);
    }
    return key;
}

QStringList tokens(QStringView description)
{
    const QString folded = foldedDescription(description);
    QStringList words;
    // The views point into the local folded string, so each word is copied before it goes.
    forEachToken(folded, [&words](QStringView token) { words.append(token.toString()); });
    return words;
}

std::optional<Meaning> meaning(QStringView description)
{
    return meaningOfFolded(foldedDescription(description));
}

std::vector<OfferReading> read(const QList<SupplierOffer>& offers, QStringView article)
{
    const QString searchKey = guardKey(article);
    std::vector<OfferReading> readings(std::size_t(offers.size()));
    for (qsizetype i = 0; i < offers.size(); ++i) {
        OfferReading& reading = readings[std::size_t(i)];
        // With an empty search key no row is exact; otherwise all offers without a usable article
        // would vote.
        reading.exact = !searchKey.isEmpty() && guardKey(offers[i].article) == searchKey;
        reading.meaning = meaning(offers[i].name);
    }
    return readings;
}

QList<BrandConsensus> brandVerdicts(const QList<SupplierOffer>& offers, QStringView searchKey)
{
    const ExactRows exact = exactRowsOf(offers, searchKey);
    return verdictsOf(offers, exact.indices, exact.meanings);
}

std::optional<Meaning> consensus(const QList<SupplierOffer>& offers, QStringView searchKey)
{
    return decide(brandVerdicts(offers, searchKey));
}

QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article)
{
    // A single offer could only be judged by its own vote, which it cannot contradict.
    if (offers.size() < 2)
        return offers;
    const QString searchKey = guardKey(article);
    if (searchKey.isEmpty())
        return offers;
    ExactRows exact = exactRowsOf(offers, searchKey);
    const std::optional<Meaning> agreed = decide(verdictsOf(offers, exact.indices, exact.meanings));
    if (!agreed)
        return offers;
    // Exact rows already have their meaning; every other offer is read here.
    std::vector<bool> isExact(std::size_t(offers.size()), false);
    // The flag is needed besides the meaning, because an exact row may rightly have none and
    // should not be read again.
    for (const qsizetype index : exact.indices)
        isExact[std::size_t(index)] = true;
    keepAgreeing(offers, *agreed, [&](qsizetype i) {
        const auto at = std::size_t(i);
        // at() is used because operator[] on a non-const list would detach it, copying a shared
        // list even when nothing is dropped.
        return isExact[at] ? exact.meanings[at] : meaning(offers.at(i).name);
    });
    return offers;
}

QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article,
                           const std::vector<OfferReading>& readings)
{
    // The lists are parallel by index, so a caller that reorders, adds or removes offers after
    // read must do the same to the readings. This checks the length only, and only in builds with
    // assertions.
    Q_ASSERT(readings.size() == std::size_t(offers.size()));
    if (offers.size() < 2 || guardKey(article).isEmpty())
        return offers;
    ExactRows exact;
    exact.meanings.resize(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (!readings[i].exact)
            continue;
        exact.indices.push_back(qsizetype(i));
        exact.meanings[i] = readings[i].meaning;
    }
    const std::optional<Meaning> agreed = decide(verdictsOf(offers, exact.indices, exact.meanings));
    if (!agreed)
        return offers;
    // read has covered the inexact rows as well, so no description is parsed here.
    keepAgreeing(offers, *agreed, [&readings](qsizetype i) { return readings[std::size_t(i)].meaning; });
    return offers;
}

} // namespace OfferSemanticGuard
