#include "FuzzSupport.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"
#include "suppliers/autopiter/AutopiterStreamReader.h"

#include <QStringDecoder>
#include <cstdlib>
#include <ctime>
#include <optional>

// The fast reader and the stream parser's reading agree on every answer: equal records, or the same
// error. The answer is read as the client reads it (bytes that must be UTF-8) and as a text; and whatever
// the fast reading takes on by itself must be what the stream parser makes of the same bytes.

namespace {

template<typename Record> struct Outcome {
    QList<Record> items;
    std::optional<AutopiterError::Kind> error;
    QString description;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template<typename Record, typename Read> Outcome<Record> outcomeOf(Read read)
{
    try {
        return {read(), std::nullopt, {}};
    } catch (const AutopiterError& error) {
        return {{}, error.kind(), error.description()};
    }
}

// How the client handed an answer to the stream parser: decoded strictly, then given as UTF-8.
std::optional<QByteArray> reencoded(const QByteArray& answer)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(answer);
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

template<typename Record>
void agree(const QByteArray& answer, const char* action, QList<Record> (*read)(const QByteArray&),
           QList<Record> (*parse)(const QString&), QList<Record> (*stream)(const QByteArray&),
           std::optional<QList<Record>> (*quick)(const QByteArray&))
{
    const std::optional<QByteArray> utf8 = reencoded(answer);
    const auto reference = outcomeOf<Record>([&] {
        if (!utf8)
            throw AutopiterError::invalidSOAPResponse(QString::fromLatin1(action));
        return stream(*utf8);
    });
    Fuzz::require(outcomeOf<Record>([&] { return read(answer); }) == reference,
                  "the answer's bytes read as the stream parser reads them");

    const QString text = QString::fromUtf8(answer);
    const QByteArray textUtf8 = text.toUtf8();
    Fuzz::require(outcomeOf<Record>([&] { return parse(text); }) ==
                      outcomeOf<Record>([&] { return stream(textUtf8); }),
                  "a text read as the stream parser reads it");

    if (const std::optional<QList<Record>> items = quick(answer)) {
        Fuzz::require(utf8.has_value(), "only UTF-8 is read quickly");
        const auto byStream = outcomeOf<Record>([&] { return stream(answer); });
        Fuzz::require(!byStream.error && byStream.items == *items,
                      "what is read quickly is what the stream parser reads");
    }
}

} // namespace

// Dates are read in the process's zone; a fixed one keeps a run repeatable.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Asia/Yekaterinburg", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer = Fuzz::bytes(data, size);
    agree<AutopiterCatalogItem>(answer, "FindCatalog", AutopiterReader::readCatalog,
                                AutopiterReader::parseCatalog, AutopiterStreamReader::parseCatalog,
                                AutopiterReader::quickCatalog);
    agree<AutopiterPriceItem>(answer, "GetPriceId", AutopiterReader::readPrices, AutopiterReader::parsePrices,
                              AutopiterStreamReader::parsePrices, AutopiterReader::quickPrices);
    return 0;
}
