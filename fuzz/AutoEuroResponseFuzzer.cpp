#include "FuzzSupport.h"
#include "suppliers/autoeuro/AutoEuroReader.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

// Any body an AutoEuro server (or something pretending to be one) sends either decodes or fails with the
// decoding error; nothing else may happen. Every value in it is also read as each lenient type, and
// what a lenient value reads must read the same again from its own text, the form in which it reaches
// the offers.

namespace {

void checkLenient(const QJsonValue& value)
{
    if (const auto text = FlexibleString::read(value); text && value.isDouble()) {
        Fuzz::require(FlexibleDouble::read(QJsonValue(text->value)) == FlexibleDouble::read(value),
                      "a number's text reads as the same number");
    }
    if (const auto integer = FlexibleInt::read(value)) {
        Fuzz::require(FlexibleInt::read(QJsonValue(QString::number(integer->value))) == integer,
                      "an integer's text reads as the same integer");
        Fuzz::require(FlexibleString::read(QJsonValue(integer->value)) ==
                          FlexibleString{QString::number(integer->value)},
                      "an integer reads as its plain decimal text");
    }
    if (const auto number = FlexibleDouble::read(value); number && std::isfinite(number->value)) {
        Fuzz::require(FlexibleDouble::read(QJsonValue(number->decimalText())) == number,
                      "a number's shortest text reads as the same number");
    }
}

// Every scalar of the document, up to a bound that keeps one input fast.
void walk(const QJsonValue& value, int& budget)
{
    if (budget-- <= 0)
        return;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            walk(element, budget);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            walk(it.value(), budget);
    } else {
        checkLenient(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = Fuzz::bytes(data, size);
    try {
        for (const AutoEuroOffer& offer :
             AutoEuroReader::parseEnvelope<AutoEuroOffer>(body).data.value_or(QList<AutoEuroOffer>()))
            (void)offer.id();
    } catch (const AutoEuroDecodingError& error) {
        Fuzz::require(!error.description().isEmpty(), "a decoding failure says why");
    }
    try {
        (void)AutoEuroReader::parseEnvelope<AutoEuroBrand>(body);
    } catch (const AutoEuroDecodingError&) {
    }
    try {
        (void)AutoEuroReader::parseEnvelope<AutoEuroDelivery>(body);
    } catch (const AutoEuroDecodingError&) {
    }

    const QJsonDocument document = QJsonDocument::fromJson(body);
    int budget = 4096;
    walk(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), budget);
    return 0;
}
